#pragma once

#include "capture/CaptureFlash.h"
#include "capture/MarqueeLayers.h"
#include "platform/Clock.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

namespace vq::capture {

// The capture flash (white wash with a white border) or the full-screen marquee (a quick wash and
// a spectrum ring whose colours run round the edge), drawn in a frameless click-through panel that
// bypasses the window manager so it stays above the overlays.
class FlashPanelWidget final : public QWidget, public FlashPanel {
public:
    FlashPanelWidget(Kind kind, const QRectF& frame, double scale, bool animated);
    ~FlashPanelWidget() override;

    // Readies a hidden panel for another effect (kept panels are reused, not made anew).
    void configure(Kind kind, const QRectF& frame, bool animated);

    void show() override;
    void fadeOut(double duration) override;
    void orderOut() override;
    void prepare() override;

    // Paints the panel's content at a moment of its timeline (seconds since shown).
    static void paintContent(QPainter& painter, Kind kind, const QSizeF& size, double elapsed, bool animated);
    // The band along the edges that holds everything but the wash.
    static QRegion edgeBand(Kind kind, const QSize& size);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void tick();
    void setOpaque(bool opaque);

    Kind m_kind;
    bool m_animated;
    bool m_opaque = false;
    double m_shownAt = 0;
    double m_fadeStart = -1;
    double m_fadeDuration = 0;
    platform::Clock::TaskId m_ticker = 0;
    MarqueeLayers m_marquee;
};

// Keeps the effect panels once made: a full-screen translucent window is costly to create and
// to give its first backing store, and a capture happens again and again. Main thread.
class FlashPanelPool {
public:
    FlashPanelPool() = default;
    ~FlashPanelPool();
    FlashPanelPool(const FlashPanelPool&) = delete;
    FlashPanelPool& operator=(const FlashPanelPool&) = delete;

    // A hidden panel set up for the effect; it returns to the pool when the result is dropped.
    std::unique_ptr<FlashPanel> take(FlashPanel::Kind kind, const QRectF& frame, double scale, bool animated);
    qsizetype size() const { return qsizetype(m_panels.size()); }
    // Destroys the panels not lent out.
    void dropIdle();

private:
    struct Slot {
        QPointer<FlashPanelWidget> widget;
        std::shared_ptr<bool> inUse;
    };
    std::vector<Slot> m_panels;
};

} // namespace vq::capture
