/*
 * Paints a translucent rounded panel and keeps a chrome child in step with it. setTargeted is
 * where the look is applied: a dark or compositor change calls it again with the stored value, and
 * it passes the state down, repaints both widgets and decides whether the shimmer runs. The
 * shimmer itself only moves the chrome's phase; the panel's fill does not change with it.
 */
#include "shelf/views/ShelfDropGlass.h"

#include "platform/Clock.h"
#include "platform/Compositing.h"
#include "platform/Services.h"
#include "shelf/views/ShelfDropGlassChrome.h"
#include "skin/Motion.h"
#include "skin/RoundedRectPath.h"

#include <QPainter>

namespace vq::shelf {

namespace {

double uptime()
{
    return platform::service<platform::Clock>().uptime();
}

} // namespace

ShelfDropGlass::ShelfDropGlass(QWidget* parent) : skin::FlippedView(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Must exist before setTargeted below, which writes to it.
    m_chrome = new ShelfDropGlassChrome(this);
    // A compositor that starts or stops switches between the translucent and the opaque look.
    connect(&platform::service<platform::Compositing>(), &platform::Compositing::changed, this,
            [this] { setTargeted(m_targeted); });
    setTargeted(false);
}

ShelfDropGlass::~ShelfDropGlass() = default;

bool ShelfDropGlass::reducesTransparency() const
{
    // The override is only stored when set; the chrome takes it up at the next setTargeted.
    if (m_reduceTransparencyOverride) {
        return *m_reduceTransparencyOverride;
    }
    return !platform::service<platform::Compositing>().running();
}

double ShelfDropGlass::fillAlpha() const
{
    // Zero makes paintEvent return early, leaving the background to the chrome's opaque fill.
    if (reducesTransparency()) {
        return 0;
    }
    if (m_dark) {
        return m_targeted ? 0.84 : 0.76;
    }
    return m_targeted ? 0.78 : 0.68;
}

void ShelfDropGlass::setDark(bool dark)
{
    m_dark = dark;
    m_chrome->setDark(dark);
    setTargeted(m_targeted);
}

void ShelfDropGlass::setTargeted(bool targeted)
{
    m_targeted = targeted;
    m_chrome->setOpaqueFallback(reducesTransparency());
    m_chrome->setTargeted(targeted);
    m_chrome->update();
    update();
    updateShimmer();
}

void ShelfDropGlass::setSlotRect(std::optional<QRectF> slot)
{
    // The chrome's setter does not repaint, so that is done here, and only for a real change. Two
    // empty slots compare equal.
    if (m_chrome->slotRect() != slot) {
        m_chrome->setSlotRect(slot);
        m_chrome->update();
    }
}

void ShelfDropGlass::paintEvent(QPaintEvent*)
{
    const double alpha = fillAlpha();
    if (alpha <= 0) {
        return;
    }
    // The popover material a blur would show, as a plain translucent fill.
    QColor fill = m_dark ? QColor(38, 40, 46) : QColor(246, 247, 250);
    fill.setAlphaF(float(alpha));
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(skin::continuousRoundedRectPath(QRectF(rect()), 24), fill);
}

void ShelfDropGlass::resizeEvent(QResizeEvent* event)
{
    skin::FlippedView::resizeEvent(event);
    m_chrome->setGeometry(rect());
}

void ShelfDropGlass::showEvent(QShowEvent* event)
{
    skin::FlippedView::showEvent(event);
    updateShimmer();
}

void ShelfDropGlass::hideEvent(QHideEvent* event)
{
    skin::FlippedView::hideEvent(event);
    updateShimmer();
}

void ShelfDropGlass::updateShimmer()
{
    if (!isHidden() && m_targeted && !reducesTransparency() && !skin::reducedMotion()) {
        // A running shimmer is left alone; restarting it would reset the start time and make the
        // pattern jump back to phase 0.
        if (m_shimmer.isPending()) {
            return;
        }
        m_shimmerStartedAt = uptime();
        m_shimmer.every(1.0 / 24, [this] { shimmerTick(); });
        return;
    }
    stopShimmer();
}

void ShelfDropGlass::shimmerTick()
{
    // Reduced motion may be switched on without any call to this view, so each tick asks again.
    if (isHidden() || !m_targeted || skin::reducedMotion()) {
        stopShimmer();
        return;
    }
    // Elapsed time, not a count of ticks, so late ticks do not slow the pattern.
    m_chrome->setPhase(uptime() - m_shimmerStartedAt);
    m_chrome->update();
}

void ShelfDropGlass::stopShimmer()
{
    m_shimmer.cancel();
    // Phase 0 is the still picture. The check saves a repaint when nothing was moving, as on an
    // untargeted update.
    if (m_chrome->phase() != 0) {
        m_chrome->setPhase(0);
        m_chrome->update();
    }
}

} // namespace vq::shelf
