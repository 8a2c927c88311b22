#pragma once

#include "platform/ScreenInfo.h"

#include <QPainterPath>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QWidget>

namespace vq::capture {

// Geometry of the countdown's live frame, in global points (y up).
// The frame's panel: the area grown by 2 points (region) or shrunk by 1 point (full display).
QRectF liveFrameBorderRect(const QRectF& frame, bool isRegion);
// Length of the corner brackets of a frame panel of that size (brackets under 4 are not drawn).
double liveFrameBracketLength(const QSizeF& panelSize);
// Where the badge panel goes: above the area, else inside its top edge, within the visible frame
// inset by 4 points; rounded to whole points.
QPointF timedBadgeOrigin(const QRectF& frame, const QSizeF& badgeSize, const QRectF& visibleFrame);

// The dashed frame (with corner brackets around a region).
class TimedLiveFrameView final : public QWidget {
public:
    explicit TimedLiveFrameView(bool drawCorners, QWidget* parent = nullptr);
    bool drawCorners() const { return m_drawCorners; }
    void paintContent(QPainter& painter, const QSizeF& size) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_drawCorners;
};

// The outline of the badge's window of that size: the pill with its edge line inside.
QPainterPath timedBadgeOutline(const QSizeF& size);

// The small pill beside a region with the seconds left.
class TimedCountdownBadgeView final : public QWidget {
public:
    explicit TimedCountdownBadgeView(QWidget* parent = nullptr);
    int secondsLeft() const { return m_secondsLeft; }
    void setSecondsLeft(int seconds);
    bool dark() const { return m_dark; }
    void setDark(bool dark);
    // Without a compositor the panel is shaped to the pixels the pill touches: each of them is
    // then painted opaque, as no clear pixel can show what lies beneath.
    bool opaque() const { return m_opaque; }
    void setOpaque(bool opaque);
    QString text() const { return QStringLiteral("%1s").arg(m_secondsLeft); }
    void paintContent(QPainter& painter, const QSizeF& size) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_secondsLeft = 3;
    bool m_dark = false;
    bool m_opaque = false;
};

// The click-through frame and badge shown while a timed capture counts down. The panels are
// among the program's own windows, so a capture never includes them.
class TimedLiveFrameOverlay {
public:
    static constexpr QSizeF kBadgeSize{48, 24};

    ~TimedLiveFrameOverlay();

    void show(const platform::ScreenRef& screen, int seconds, bool isRegion, bool dark, const QRectF& frame);
    void close();
    // The panels' X window numbers (frame first, then badge), those that exist.
    QList<quint32> windowNumbers() const;

    QWidget* borderPanel() const { return m_borderPanel; }
    QWidget* badgePanel() const { return m_badgePanel; }
    TimedCountdownBadgeView* badgeView() const { return m_badgeView; }

private:
    QPointer<QWidget> m_borderPanel;
    QPointer<QWidget> m_badgePanel;
    QPointer<TimedCountdownBadgeView> m_badgeView;
    bool m_dark = false;
};

} // namespace vq::capture
