/*
 * Shows short effects over screen rectangles and takes them away again on timers. An effect that
 * goes ahead raises the generation, clears the panels in place, gets new ones from the factory and
 * schedules its removal on the clock. The panel list owns the panels while the timers hold bare
 * pointers, so a living object must change the generation whenever it empties the list outside
 * those timers; otherwise a late step would reach a destroyed panel.
 */
#include "capture/CaptureFlash.h"

#include "capture/FlashPanelWidget.h"
#include "platform/Clock.h"
#include "platform/Services.h"
#include "skin/Motion.h"

#include <algorithm>

namespace vq::capture {

CaptureFlash::CaptureFlash() : m_pool(std::make_shared<FlashPanelPool>())
{
    // Captures the pool itself rather than this, so the factory shares ownership of it.
    m_factory = [pool = m_pool](FlashPanel::Kind kind, const QRectF& frame, double scale, bool animated) {
        return pool->take(kind, frame, scale, animated);
    };
}

CaptureFlash::~CaptureFlash()
{
    // Pending timers are not cancelled; they find m_alive expired once the object is gone.
    clearPanels();
}

double marqueeRingRadius(double width, double height)
{
    // The cap of 14 holds once the shorter side reaches 119, as (119 - 7) / 8 = 14; a side of 47
    // gives 5.
    return std::min({14.0, (width - 7.0) / 8.0, (height - 7.0) / 8.0});
}

void CaptureFlash::clearPanels()
{
    for (auto& panel : m_panels) {
        panel->orderOut();
    }
    m_panels.clear();
}

void CaptureFlash::removeBatch(const QList<FlashPanel*>& batch)
{
    for (FlashPanel* panel : batch) {
        panel->orderOut();
    }
    // Matches by address, and erasing drops the list's ownership, so the batch's pointers must not
    // be used afterwards.
    std::erase_if(m_panels, [&](const std::shared_ptr<FlashPanel>& p) { return batch.contains(p.get()); });
}

bool CaptureFlash::dismiss()
{
    if (m_panels.empty()) {
        return false;
    }
    ++m_generation;
    clearPanels();
    return true;
}

void CaptureFlash::flashCaptureRects(const QList<QRectF>& rects)
{
    QList<QRectF> kept;
    for (const QRectF& r : rects) {
        if (!r.isNull() && r.width() >= 4 && r.height() >= 4) {
            kept.append(r);
        }
    }
    // Returning here leaves the generation alone, so an effect already on screen runs on to its
    // end.
    if (skin::reducedMotion() || kept.isEmpty()) {
        return;
    }
    const int generation = ++m_generation;
    clearPanels();
    QList<FlashPanel*> batch;
    for (const QRectF& r : std::as_const(kept)) {
        std::shared_ptr<FlashPanel> panel = m_factory(FlashPanel::Kind::flash, r, 1.0, true);
        panel->show();
        panel->fadeOut(kFadeDuration);
        batch.append(panel.get());
        m_panels.push_back(std::move(panel));
    }
    platform::service<platform::Clock>().after(kFadeDuration,
                                               [this, alive = std::weak_ptr<int>(m_alive), generation, batch] {
                                                   // Expiry is tested first because m_generation is
                                                   // read through this, which may be destroyed by then.
                                                   if (!alive.expired() && m_generation == generation) {
                                                       removeBatch(batch);
                                                   }
                                               });
}

void CaptureFlash::flashCaptureScreens(const QList<platform::ScreenRef>& screens)
{
    QList<QRectF> frames;
    for (const auto& screen : screens) {
        if (screen) {
            frames.append(screen->frame);
        }
    }
    flashCaptureRects(frames);
}

// Asks for the same kind, frame, scale and animation as flashFullScreenMarquee, so what is readied
// matches what will be shown.
void CaptureFlash::prepareMarquee(const platform::ScreenRef& screen)
{
    if (!screen || screen->frame.width() < 4 || screen->frame.height() < 4) {
        return;
    }
    // A pooled panel stays made, hidden, once dropped.
    const std::unique_ptr<FlashPanel> panel =
        m_factory(FlashPanel::Kind::marquee, screen->frame, screen->backingScaleFactor, !skin::reducedMotion());
    panel->prepare();
}

void CaptureFlash::releaseIdlePanels()
{
    m_pool->dropIdle();
}

void CaptureFlash::flashFullScreenMarquee(const platform::ScreenRef& screen)
{
    if (!screen) {
        return;
    }
    const QRectF frame = screen->frame;
    if (frame.isNull() || frame.width() < 4 || frame.height() < 4) {
        return;
    }
    const bool reduce = skin::reducedMotion();
    const int generation = ++m_generation;
    clearPanels();
    std::shared_ptr<FlashPanel> panel =
        m_factory(FlashPanel::Kind::marquee, frame, screen->backingScaleFactor, !reduce);
    panel->show();
    FlashPanel* raw = panel.get();
    m_panels.push_back(std::move(panel));
    auto& clock = platform::service<platform::Clock>();
    // With motion the fade starts at 0.36 and the panel goes at 0.36 + 0.24 = 0.60; reduced, at
    // 0.16 and 0.40. Both steps check the generation again, since a newer effect can start between
    // them.
    clock.after(reduce ? kReducedMarqueeFadeDelay : kMarqueeFadeDelay,
                [this, alive = std::weak_ptr<int>(m_alive), generation, raw] {
                    if (alive.expired() || m_generation != generation) {
                        return;
                    }
                    raw->fadeOut(kFadeDuration);
                    platform::service<platform::Clock>().after(kFadeDuration, [this, alive, generation, raw] {
                        if (!alive.expired() && m_generation == generation) {
                            removeBatch({raw});
                        }
                    });
                });
}

} // namespace vq::capture
