/*
 * Marks the area of a running timed capture on screen with a dashed border and, for a region, a
 * pill-shaped badge. The overlay places both in separate click-through panels, shaped by masks so
 * that they also work without a compositor. Placement is worked out in global y-up points and
 * converted to Qt's coordinates when a panel is made, while the views paint in local coordinates
 * from their own top-left corner. Showing again first closes the earlier panels.
 */
#include "capture/timed/TimedLiveFrame.h"

#include "platform/Compositing.h"
#include "platform/GlobalCoordinates.h"
#include "skin/Fonts.h"
#include "skin/PathPixelRegion.h"
#include "skin/StyledText.h"
#include "skin/TruncatedLine.h"

#include <QPainter>
#include <QRegion>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vq::capture {

namespace {

// QColor::fromRgb ignores the alpha bits of its argument, so colours can be written as 0xRRGGBB
// with the opacity given apart.
QColor hex(QRgb rgb, double alpha = 1.0)
{
    QColor c = QColor::fromRgb(rgb);
    c.setAlphaF(float(alpha));
    return c;
}

// A click-through panel above other windows that never takes focus.
QWidget* makePanel(const QRectF& globalFrame)
{
    // The panel has no parent, so whoever calls this must delete it. The input flag lets clicks
    // reach the windows below.
    auto* panel =
        new QWidget(nullptr,
                    Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint
                        | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus);
    panel->setAttribute(Qt::WA_TranslucentBackground);
    panel->setAttribute(Qt::WA_ShowWithoutActivating);
    panel->setAttribute(Qt::WA_QuitOnClose, false);
    // toAlignedRect() rounds outward, so a fractional frame never loses part of its edge.
    panel->setGeometry(platform::GlobalCoordinates::current().rectToQt(globalFrame).toAlignedRect());
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    return panel;
}

} // namespace

// A region's panel grows by 2 points so that the line runs mostly outside the captured area: 300 x
// 200 becomes 304 x 204. A full display has no room outside, so its panel shrinks by 1 point to
// stay on screen.
QRectF liveFrameBorderRect(const QRectF& frame, bool isRegion)
{
    return isRegion ? frame.adjusted(-2, -2, 2, 2) : frame.adjusted(1, 1, -1, -1);
}

double liveFrameBracketLength(const QSizeF& panelSize)
{
    // The 3 is the 1.5 point inset that paintContent() leaves on both sides. A panel of 304 x 204
    // gets the full 10; one 23 points wide gets at most 5, so that opposite brackets never meet.
    const double w = panelSize.width() - 3, h = panelSize.height() - 3;
    return std::min({10.0, w / 4, h / 4});
}

QPointF timedBadgeOrigin(const QRectF& frame, const QSizeF& badgeSize, const QRectF& visibleFrame)
{
    const QRectF v = visibleFrame.adjusted(4, 4, -4, -4);
    // y up: a QRectF's bottom() is the top edge here.
    const double vMinY = v.top(), vMaxY = v.bottom(), frameMaxY = frame.bottom();
    // The badge lines up with the frame's left edge, pushed left if it would pass the right limit.
    // The left limit is applied last and wins when the badge is wider than the space.
    double x = std::max(std::min(frame.left(), v.right() - badgeSize.width()), v.left());
    double y;
    // Above the frame if it fits, otherwise inside its top edge. With a visible height of 900 from
    // 0, the upper limit is 896. For a 24 point high badge, a frame top at 800 gives y = 806; a
    // top at 880 would need 910, so y becomes 850.
    if (vMaxY >= frameMaxY + 6 + badgeSize.height()) {
        y = frameMaxY + 6;
    } else {
        y = std::max(std::min(frameMaxY - badgeSize.height() - 6, vMaxY - badgeSize.height()), vMinY);
    }
    return {std::round(x), std::round(y)};
}

TimedLiveFrameView::TimedLiveFrameView(bool drawCorners, QWidget* parent) : QWidget(parent), m_drawCorners(drawCorners)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TimedLiveFrameView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintContent(painter, QSizeF(size()));
}

void TimedLiveFrameView::paintContent(QPainter& p, const QSizeF& size) const
{
    p.setRenderHint(QPainter::Antialiasing);
    // The inset keeps the widest stroke, 2 points, inside the panel; it would be clipped on the
    // edge itself.
    const QRectF r = QRectF(QPointF(0, 0), size).adjusted(1.5, 1.5, -1.5, -1.5);
    QPainterPath outline;
    outline.addRect(r);
    // The dark line is slightly wider than the white dashes over it, so the border stays visible
    // on light and dark content.
    p.strokePath(outline, QPen(QColor::fromRgbF(0, 0, 0, 0.42f), 1.8));
    QPen dashed(QColor::fromRgbF(1, 1, 1, 0.95f), 1.5);
    // Qt counts dash lengths in pen widths, hence the division: 5 points on, 4 off. Flat caps keep
    // those lengths, while square caps would add 1.5 points to every dash.
    dashed.setDashPattern({5 / 1.5, 4 / 1.5});
    dashed.setCapStyle(Qt::FlatCap);
    p.strokePath(outline, dashed);
    const double l = liveFrameBracketLength(size);
    // Brackets shorter than 4 points are left out, which happens once a panel side is under 19
    // points.
    if (!m_drawCorners || l < 4) {
        return;
    }
    QPainterPath brackets;
    // Each bracket is one connected line through its corner, so the miter join gives a sharp,
    // filled corner.
    const auto bracket = [&](QPointF vertical, QPointF corner, QPointF horizontal) {
        brackets.moveTo(vertical);
        brackets.lineTo(corner);
        brackets.lineTo(horizontal);
    };
    bracket({r.left(), r.top() + l}, r.topLeft(), {r.left() + l, r.top()});
    bracket({r.right(), r.top() + l}, r.topRight(), {r.right() - l, r.top()});
    bracket({r.left(), r.bottom() - l}, r.bottomLeft(), {r.left() + l, r.bottom()});
    bracket({r.right(), r.bottom() - l}, r.bottomRight(), {r.right() - l, r.bottom()});
    QPen pen(Qt::white, 2);
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::MiterJoin);
    p.strokePath(brackets, pen);
}

// Serves both as the window mask and as the area filled when opaque, so the two cover the same
// pixels.
QPainterPath timedBadgeOutline(const QSizeF& size)
{
    QPainterPath pill;
    pill.addRoundedRect(QRectF(QPointF(0, 0), size), size.height() / 2, size.height() / 2);
    return pill;
}

TimedCountdownBadgeView::TimedCountdownBadgeView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TimedCountdownBadgeView::setSecondsLeft(int seconds)
{
    // Repaints only on a real change, so callers may pass the same value repeatedly.
    if (seconds != m_secondsLeft) {
        m_secondsLeft = seconds;
        update();
    }
}

void TimedCountdownBadgeView::setDark(bool dark)
{
    if (dark != m_dark) {
        m_dark = dark;
        update();
    }
}

void TimedCountdownBadgeView::setOpaque(bool opaque)
{
    if (opaque != m_opaque) {
        m_opaque = opaque;
        update();
    }
}

void TimedCountdownBadgeView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintContent(painter, QSizeF(size()));
}

void TimedCountdownBadgeView::paintContent(QPainter& p, const QSizeF& size) const
{
    p.setRenderHint(QPainter::Antialiasing);
    const double alpha = m_opaque ? 1.0 : 0.97;
    const QColor fill = m_dark ? hex(0x2B2D32, alpha) : hex(0xF7FBFF, alpha);
    // Without a compositor the window's pixels cannot blend with the screen. Each pixel of the
    // shape is first filled solid, so the smoothed edge drawn next blends into the badge's own
    // colour.
    if (m_opaque) {
        for (const QRect& r : skin::pathPixelRegion(timedBadgeOutline(size))) {
            p.fillRect(r, fill);
        }
    }
    // Half a point of inset leaves room for the 0.75 point edge line.
    const QRectF r = QRectF(QPointF(0, 0), size).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath body;
    body.addRoundedRect(r, r.height() / 2, r.height() / 2);
    p.fillPath(body, fill);
    if (!m_dark) {
        p.strokePath(body, QPen(hex(0x374252, 0.14), 0.75));
    }
    const double dotY = std::round(size.height() / 2 - 3);
    p.setPen(Qt::NoPen);
    p.setBrush(m_dark ? hex(0x2EC4B6) : hex(0x18A296));
    p.drawEllipse(QRectF(9, dotY, 6, 6));
    // The text starts right of the dot and ends 6 points before the right edge; the minimum width
    // of 10 keeps the band valid on a tiny badge.
    const QRectF band(18, 0, std::max(size.width() - 24, 10.0), size.height());
    skin::drawTruncatedLine(
        p,
        skin::StyledText(text(), skin::interfaceFont(12, QFont::DemiBold), m_dark ? QColor(Qt::white) : hex(0x26303E)),
        Qt::AlignCenter, band);
}

TimedLiveFrameOverlay::~TimedLiveFrameOverlay()
{
    // The panels have no parent widget, so nothing else would remove them.
    close();
}

void TimedLiveFrameOverlay::show(const platform::ScreenRef& screen, int seconds, bool isRegion, bool dark,
                                 const QRectF& frame)
{
    m_dark = dark;
    if (m_badgeView) {
        m_badgeView->setDark(dark);
    }
    close();
    const QRectF border = liveFrameBorderRect(frame, isRegion);
    QWidget* borderPanel = makePanel(border);
    auto* frameView = new TimedLiveFrameView(isRegion, borderPanel);
    borderPanel->layout()->addWidget(frameView);
    // Only the ring is part of the window: the inside shows the screen even without a compositor.
    const QRect all(QPoint(0, 0), borderPanel->size());
    // The strokes reach 2.5 points in from the panel's edge, so a 4 point ring holds them whole.
    borderPanel->setMask(QRegion(all).subtracted(QRegion(all.adjusted(4, 4, -4, -4))));
    borderPanel->show();
    borderPanel->raise();
    m_borderPanel = borderPanel;
    // A full-display capture, or one without a known screen, gets the border alone.
    if (!isRegion || !screen) {
        return;
    }
    const QPointF origin = timedBadgeOrigin(frame, kBadgeSize, screen->visibleFrame);
    QWidget* badgePanel = makePanel(QRectF(origin, kBadgeSize));
    auto* badge = new TimedCountdownBadgeView(badgePanel);
    badge->setSecondsLeft(seconds);
    badge->setDark(dark);
    // The compositor's state is read as the badge is built, before its first paint.
    badge->setOpaque(!platform::service<platform::Compositing>().running());
    badgePanel->layout()->addWidget(badge);
    // Every pixel the pill and its edge line touch stays in the shape.
    badgePanel->setMask(skin::pathPixelRegion(timedBadgeOutline(kBadgeSize)));
    badgePanel->show();
    badgePanel->raise();
    m_badgePanel = badgePanel;
    m_badgeView = badge;
}

void TimedLiveFrameOverlay::close()
{
    // Hiding takes the panel off screen at once, while deleteLater() waits for the event loop. The
    // guarded pointers make a second call harmless.
    for (QPointer<QWidget>* panel : {&m_borderPanel, &m_badgePanel}) {
        if (*panel) {
            (*panel)->hide();
            (*panel)->deleteLater();
        }
        *panel = nullptr;
    }
    m_badgeView = nullptr;
}

QList<quint32> TimedLiveFrameOverlay::windowNumbers() const
{
    QList<quint32> numbers;
    for (const QPointer<QWidget>& panel : {m_borderPanel, m_badgePanel}) {
        // internalWinId() is 0 until a native window exists and, unlike winId(), does not create
        // one.
        if (panel && panel->internalWinId() > 0) {
            numbers.append(quint32(panel->internalWinId()));
        }
    }
    return numbers;
}

} // namespace vq::capture
