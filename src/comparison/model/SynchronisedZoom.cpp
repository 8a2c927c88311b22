/*
 * Applies zoom operations to one pane or to all of them and keeps their magnifications linked.
 * Each operation picks a target, drives the panes through ZoomablePane and announces the result.
 * The linking flag spans most of this, so a pane reporting its own change meanwhile does not start
 * another round.
 */
#include "comparison/model/SynchronisedZoom.h"

#include <algorithm>
#include <limits>

namespace vq::comparison {

ZoomablePane* SynchronisedZoom::active() const
{
    return m_active >= 0 && m_active < m_panes.size() ? m_panes[m_active] : nullptr;
}

void SynchronisedZoom::finish()
{
    // Emitted before the flag drops, so zoom reports caused by the listeners are still ignored.
    Q_EMIT changed();
    m_linking = false;
}

void SynchronisedZoom::zoomBy(double factor)
{
    ZoomablePane* current = active();
    if (!current) {
        return;
    }
    m_linking = true;
    m_syncFitted = false;
    // Read once before the loop, which changes the active pane too; 0.5 times 1.25 gives every
    // pane 0.625.
    const double target = current->magnification() * factor;
    if (m_sync) {
        for (ZoomablePane* pane : m_panes) {
            pane->zoomAboutCentre(target);
        }
    } else {
        current->zoomAboutCentre(target);
    }
    finish();
}

void SynchronisedZoom::fitPanes()
{
    m_linking = true;
    m_syncFitted = true;
    // Each pane's own fit first: it centres the pane and tells its fit.
    double target = std::numeric_limits<double>::max();
    for (ZoomablePane* pane : m_panes) {
        pane->fitOwn();
        // Own fits of 0.4 and 0.7 give a common 0.4, at which both images fit.
        target = std::min(target, pane->magnification());
    }
    if (m_sync && !m_panes.isEmpty()) {
        for (ZoomablePane* pane : m_panes) {
            pane->zoomAboutCentre(target);
            // The new magnification keeps the middle of the view, so the image is centred again.
            pane->centreOnImage();
        }
    }
    finish();
}

void SynchronisedZoom::zoomToActualPixels()
{
    ZoomablePane* current = active();
    if (!current) {
        return;
    }
    m_linking = true;
    if (m_sync) {
        for (ZoomablePane* pane : m_panes) {
            pane->zoomAboutCentre(pane->actualPixelMagnification());
        }
    } else {
        current->zoomAboutCentre(current->actualPixelMagnification());
    }
    finish();
}

void SynchronisedZoom::setSync(bool on)
{
    // Turning sync off leaves every magnification as it is.
    m_sync = on;
    ZoomablePane* current = active();
    if (!on || !current) {
        return;
    }
    const double m = current->magnification();
    for (ZoomablePane* pane : m_panes) {
        pane->zoomAboutCentre(m);
    }
    Q_EMIT changed();
}

void SynchronisedZoom::paneZoomed(int index)
{
    if (m_linking || index < 0 || index >= m_panes.size()) {
        return;
    }
    m_linking = true;
    m_syncFitted = false;
    // Set before the signal, so a listener already sees the new index.
    m_active = index;
    Q_EMIT activationRequested(index);
    if (m_sync) {
        const double m = m_panes[index]->magnification();
        for (int i = 0; i < m_panes.size(); ++i) {
            if (i != index) {
                m_panes[i]->zoomAboutCentre(m);
            }
        }
    }
    finish();
}

void SynchronisedZoom::afterLayout()
{
    // A layout pass during a zoom must not start a nested fit.
    if (!m_linking && m_sync && m_syncFitted) {
        fitPanes();
    }
}

} // namespace vq::comparison
