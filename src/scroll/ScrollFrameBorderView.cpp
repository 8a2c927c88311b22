/*
 * Paints the rail and its chevrons from a time in seconds plus the stored pause and pulse state.
 * paintEvent passes the time since construction and renderAt a time of the caller's choice; both
 * end in draw, so they share one picture. The clock task changes no state: it only asks for a
 * repaint 30 times a second, and it lives from show to hide. Under reduced motion no task starts
 * and draw leaves out the time-dependent parts.
 */
#include "scroll/ScrollFrameBorderView.h"

#include "platform/Services.h"
#include "skin/Motion.h"

#include <QConicalGradient>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vq::scroll {

namespace {

constexpr double kSpinSeconds = 4.2;
constexpr double kPulseSeconds = 0.28; // 0.14 down and back

// Left, top and right edges with rounded top corners, open at the bottom. The corners stay
// small beside the region: at most an eighth of its width or height, and 10 points.
QPainterPath railPath(const QRectF& r)
{
    // A rail 400 wide and 64 high gets min(10, 50, 8) = 8.
    const double radius = std::min({10.0, r.width() / 8, r.height() / 8});
    QPainterPath path(QPointF(r.left(), r.bottom()));
    path.lineTo(r.left(), r.top() + radius);
    path.quadTo(r.topLeft(), QPointF(r.left() + radius, r.top()));
    path.lineTo(r.right() - radius, r.top());
    path.quadTo(r.topRight(), QPointF(r.right(), r.top() + radius));
    path.lineTo(r.right(), r.bottom());
    return path;
}

// Opaque at the top, clear at the bottom: clear, 35 %, 95 %, full, from the bottom up.
QLinearGradient fade(const QRectF& r)
{
    // The ramp runs 4 points past the rail at both ends. For a rail 192 high it spans 200, so the
    // 35 % stop lies 24 above the ramp's end and 20 above the rail's. Only the alpha of the stops
    // counts, since draw applies them with DestinationIn.
    const QRectF m = r.adjusted(-8, -4, 8, 4);
    QLinearGradient g(QPointF(0, m.bottom()), QPointF(0, m.top()));
    g.setColorAt(0, QColor(255, 255, 255, 0));
    g.setColorAt(0.12, QColor(255, 255, 255, 89));
    g.setColorAt(0.3, QColor(255, 255, 255, 242));
    g.setColorAt(1, QColor(255, 255, 255, 255));
    return g;
}

const QColor kCueColours[4] = {QColor(0x2E, 0xCC, 0xE0), QColor(0x60, 0x88, 0xFC), QColor(0xB8, 0x70, 0xF4),
                               QColor(0xEE, 0x86, 0xCA)};

} // namespace

ScrollFrameBorderView::ScrollFrameBorderView(QRectF rail, QRectF clear, std::optional<QPointF> cue,
                                             QGradientStops spectrum, QWidget* parent)
    : QWidget(parent), m_rail(rail), m_clear(clear), m_cue(cue), m_spectrum(std::move(spectrum)),
      m_clock(platform::sharedService<platform::Clock>())
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_start = m_clock->uptime();
}

ScrollFrameBorderView::~ScrollFrameBorderView()
{
    // The clock is shared and can outlive the view, while its task calls back through this.
    stopAnimations();
}

double ScrollFrameBorderView::now() const
{
    return m_clock->uptime() - m_start;
}

void ScrollFrameBorderView::setPaused(bool paused)
{
    if (paused == m_paused) {
        return;
    }
    m_paused = paused;
    update();
}

void ScrollFrameBorderView::setGeometryOfRail(QRectF rail, QRectF clear, std::optional<QPointF> cue)
{
    m_rail = rail;
    m_clear = clear;
    m_cue = cue;
    update();
}

void ScrollFrameBorderView::pulse()
{
    if (!skin::reducedMotion()) {
        // A pulse during a pulse starts the blink over. The stamp is not cleared when the blink
        // ends; draw ignores it once kPulseSeconds have passed.
        m_pulseStart = now();
        update();
    }
}

void ScrollFrameBorderView::startTicking()
{
    // Zero means no task, so a repeated show event does not schedule a second one.
    if (m_tick != 0 || skin::reducedMotion()) {
        return;
    }
    m_tick = m_clock->every(1.0 / 30.0, [this] { update(); });
}

void ScrollFrameBorderView::stopAnimations()
{
    if (m_tick != 0) {
        m_clock->cancel(m_tick);
        m_tick = 0;
    }
    // Any negative value means no pulse, because draw tests for zero or more.
    m_pulseStart = -1;
}

void ScrollFrameBorderView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    startTicking();
}

void ScrollFrameBorderView::hideEvent(QHideEvent* event)
{
    // m_start stays as it was, so after the next show the spin stands where it would have been
    // without the break.
    stopAnimations();
    QWidget::hideEvent(event);
}

void ScrollFrameBorderView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Source mode replaces the old pixels; a transparent fill blended over them would leave them
    // standing.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    draw(painter, now());
}

QImage ScrollFrameBorderView::renderAt(double seconds)
{
    QImage image(size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    draw(painter, seconds);
    return image;
}

void ScrollFrameBorderView::draw(QPainter& painter, double seconds) const
{
    // A rail this small drops the chevrons too.
    if (m_rail.width() <= 4 || m_rail.height() <= 4) {
        return;
    }
    const bool still = skin::reducedMotion();
    const QPainterPath path = railPath(m_rail);
    // The rail is drawn on a layer of its own so that the fade toward the bottom can take
    // alpha away from all three strokes at once.
    QImage layer(size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        // The inner block ends this painter before the layer is drawn as an image.
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0, 0, 0, 71), 3.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(path);

        double opacity = m_paused ? 0.84 : 1.0;
        if (m_pulseStart >= 0 && !still) {
            const double t = seconds - m_pulseStart;
            if (t >= 0 && t < kPulseSeconds) {
                const double half = kPulseSeconds / 2;
                // k rises from 0 to 1 and falls back: 0.07 s in it is 0.5 and the opacity factor
                // 0.91, at 0.14 s it is 1 and the factor 0.82.
                const double k = t < half ? t / half : (kPulseSeconds - t) / half;
                opacity *= 1.0 - 0.18 * k;
            }
        }
        // At 5.25 s, 5.25 / 4.2 = 1.25 turns, which leaves 90 degrees.
        const double angle = still ? 0.0 : std::fmod(seconds / kSpinSeconds, 1.0) * 360.0;
        QConicalGradient spectrum(m_rail.center(), 90 + angle); // clockwise turn as time goes on
        spectrum.setStops(m_spectrum);
        p.setOpacity(opacity * 0.46);
        p.setPen(QPen(QColor(0xA3, 0x5E, 0xE8), 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(path); // the glow
        p.setOpacity(opacity);
        p.setPen(QPen(QBrush(spectrum), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(path);
        // The white accent does not blink with the pulse; a pause dims it through its own alpha.
        p.setOpacity(1.0);
        p.setPen(QPen(QColor(255, 255, 255, m_paused ? 97 : 133), 0.75, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(path);
        // Must come last on the layer: it scales the alpha of what is already drawn there.
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.fillRect(layer.rect(), fade(m_rail));
    }
    painter.save();
    // toAlignedRect rounds outward, so pixels that the clear area covers only in part are spared
    // as well. The clip holds for the chevrons too.
    painter.setClipRegion(QRegion(rect()) - QRegion(m_clear.toAlignedRect()));
    painter.drawImage(0, 0, layer);
    drawChevrons(painter, seconds);
    painter.restore();
}

void ScrollFrameBorderView::drawChevrons(QPainter& painter, double seconds) const
{
    if (!m_cue) {
        return;
    }
    struct Row {
        double opacity, halfWidth, lineWidth;
    };
    static constexpr Row kRows[3] = {{0.96, 9, 2.3}, {0.72, 8, 2.0}, {0.42, 7, 1.7}};
    const bool still = skin::reducedMotion();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 3; ++i) {
        const Row& row = kRows[i];
        double dy = i * 5.0;
        double opacity = row.opacity;
        if (!still) {
            // Each lower row runs 0.12 s ahead of the one above. At 0.6 s the middle row has phase
            // 0.72 / 1.2 = 0.6, so when running it sits at 5 + 2.4 = 7.4 with opacity 0.72 * 0.7 =
            // 0.504.
            const double phase = std::fmod(seconds + i * 0.12, 1.2) / 1.2;
            if (m_paused) {
                // The factor swings between 1 at phase 0 and 0.65 at phase 0.5, and the rows keep
                // their places.
                opacity *= 0.65 + 0.35 * (0.5 + 0.5 * std::cos(phase * 2 * std::numbers::pi));
            } else {
                dy += 4.0 * phase;
                opacity *= 1.0 - 0.5 * phase;
            }
        }
        // At rest the three tips lie 8, 13 and 18 below the cue point.
        const QPointF tip = *m_cue + QPointF(0, 8 + dy);
        QPainterPath v(tip + QPointF(-row.halfWidth, -6.8));
        v.quadTo(tip + QPointF(-0.32 * row.halfWidth, -2.2), tip);
        v.quadTo(tip + QPointF(0.32 * row.halfWidth, -2.2), tip + QPointF(row.halfWidth, -6.8));
        QLinearGradient g(tip + QPointF(-row.halfWidth, 0), tip + QPointF(row.halfWidth, -6.8));
        for (int c = 0; c < 4; ++c) {
            g.setColorAt(c / 3.0, kCueColours[c]);
        }
        painter.setOpacity(opacity);
        painter.setPen(QPen(QBrush(g), row.lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(v);
    }
    painter.restore();
}

} // namespace vq::scroll
