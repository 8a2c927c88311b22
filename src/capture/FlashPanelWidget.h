#pragma once

#include "capture/CaptureFlash.h"
#include "platform/Clock.h"

#include <QWidget>

namespace vq {

// The capture flash (white wash with a white border) or the full-screen marquee (a quick wash and
// a spectrum ring whose colours run round the edge), drawn in a frameless click-through panel that
// bypasses the window manager so it stays above the overlays.
class FlashPanelWidget final : public QWidget, public FlashPanel {
public:
    FlashPanelWidget(Kind kind, const QRectF& frame, double scale, bool animated);
    ~FlashPanelWidget() override;

    void show() override;
    void fadeOut(double duration) override;
    void orderOut() override;

    // Paints the panel's content at a moment of its timeline (seconds since shown).
    static void paintContent(QPainter& painter, Kind kind, const QSizeF& size, double elapsed, bool animated);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void tick();

    Kind m_kind;
    bool m_animated;
    double m_shownAt = 0;
    double m_fadeStart = -1;
    double m_fadeDuration = 0;
    platform::Clock::TaskId m_ticker = 0;
};

} // namespace vq
