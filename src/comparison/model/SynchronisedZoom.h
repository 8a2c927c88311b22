#pragma once

#include "comparison/model/ZoomablePane.h"

#include <QList>
#include <QObject>

namespace vq::comparison {

// The comparison's zoom: with sync on, every pane shares one magnification and nothing else.
// Each pane keeps its own scroll position: a zoom keeps every other pane on the point in the
// middle of what it shows, scrolling one pane moves no other, and a synchronised fit centres
// each pane on its own image. With sync off each operation acts on the active pane, and a fit
// fits every pane on its own. Remembers whether the panes show the common fit, so a resize can
// fit them again. Main thread.
class SynchronisedZoom final : public QObject {
    Q_OBJECT
public:
    explicit SynchronisedZoom(QList<ZoomablePane*> panes, QObject* parent = nullptr)
        : QObject(parent), m_panes(std::move(panes))
    {
    }

    bool sync() const { return m_sync; }
    bool syncFitted() const { return m_syncFitted; }
    // True while the zoom itself changes magnifications: a pane's own report is ignored then.
    bool linking() const { return m_linking; }
    int activeIndex() const { return m_active; }
    void setActiveIndex(int index) { m_active = index; }

    // The zoom buttons and keys: 1.25 in, 0.8 out.
    void zoomBy(double factor);
    // With sync on, every pane takes the smallest of the panes' own fits, centred.
    void fitPanes();
    void zoomToActualPixels();
    // The checkbox: turned on, every pane takes the active pane's magnification.
    void setSync(bool on);
    // A pane zoomed itself (wheel, pinch): it becomes active (activationRequested) and, with sync
    // on, the others take its magnification about their own centres. Ignored while linking.
    void paneZoomed(int index);
    // After a layout pass: a synchronised fit follows every resize.
    void afterLayout();

Q_SIGNALS:
    // The pane that zoomed itself asks to be the active one.
    void activationRequested(int index);
    // Every operation ends here, still linking: realign the panes and show the active zoom.
    void changed();

private:
    ZoomablePane* active() const;
    void finish();

    QList<ZoomablePane*> m_panes;
    bool m_sync = true;
    bool m_syncFitted = true;
    bool m_linking = false;
    int m_active = 0;
};

} // namespace vq::comparison
