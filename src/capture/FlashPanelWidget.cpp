#include "capture/FlashPanelWidget.h"

#include "capture/SpectrumGradient.h"
#include "platform/GlobalCoordinates.h"
#include "platform/Services.h"
#include "platform/Compositing.h"
#include "skin/RoundedRectPath.h"

#include <QConicalGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPathStroker>

#include <cmath>
#include <numbers>

namespace vq {

namespace {

// The cubic Bezier easing with control points (x1, y1), (x2, y2), solved for x by bisection.
double bezierEase(double t, double x1, double y1, double x2, double y2)
{
    auto coordinate = [](double s, double a, double b) {
        const double u = 1 - s;
        return 3 * u * u * s * a + 3 * u * s * s * b + s * s * s;
    };
    double lo = 0, hi = 1, s = t;
    for (int i = 0; i < 30; ++i) {
        s = (lo + hi) / 2;
        if (coordinate(s, x1, x2) < t) {
            lo = s;
        } else {
            hi = s;
        }
    }
    return coordinate(s, y1, y2);
}

platform::Clock& clock()
{
    return platform::service<platform::Clock>();
}

// How far in from the edges the marquee's ring, glow and rim reach (points), and the flash's border.
constexpr int kMarqueeBand = 18;
constexpr int kFlashBand = 4;
constexpr double kWashSeconds = 0.18;
constexpr double kTurnSeconds = 0.6;

} // namespace

FlashPanelWidget::FlashPanelWidget(Kind kind, const QRectF& frame, double, bool animated)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint
                           | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus),
      m_kind(kind), m_animated(animated)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_QuitOnClose, false);
    configure(kind, frame, animated);
}

void FlashPanelWidget::configure(Kind kind, const QRectF& frame, bool animated)
{
    m_kind = kind;
    m_animated = animated;
    m_fadeStart = -1;
    setWindowOpacity(1.0);
    setGeometry(platform::GlobalCoordinates::current().rectToQt(frame).toAlignedRect());
    // Without a compositor clear pixels show black: the panel keeps only its edge band, and the
    // wash (which only a compositor can blend) is left out with it.
    if (platform::service<platform::Compositing>().running()) {
        clearMask();
    } else {
        setMask(edgeBand(kind, size()));
    }
}

QRegion FlashPanelWidget::edgeBand(Kind kind, const QSize& size)
{
    const QRect all(QPoint(0, 0), size);
    const int band = kind == Kind::marquee ? kMarqueeBand : kFlashBand;
    return QRegion(all).subtracted(QRegion(all.adjusted(band, band, -band, -band)));
}

FlashPanelWidget::~FlashPanelWidget()
{
    if (m_ticker) {
        clock().cancel(m_ticker);
    }
}

void FlashPanelWidget::show()
{
    m_shownAt = clock().uptime();
    QWidget::show();
    raise();  // a kept panel goes back above the windows shown since
    if (!m_ticker) {
        m_ticker = clock().every(1.0 / 60.0, [this] { tick(); });
    }
}

void FlashPanelWidget::fadeOut(double duration)
{
    m_fadeStart = clock().uptime();
    m_fadeDuration = duration;
}

void FlashPanelWidget::orderOut()
{
    if (m_ticker) {
        clock().cancel(m_ticker);
        m_ticker = 0;
    }
    hide();
}

void FlashPanelWidget::tick()
{
    const double now = clock().uptime();
    if (m_fadeStart >= 0) {
        const double t = std::clamp((now - m_fadeStart) / std::max(m_fadeDuration, 1e-6), 0.0, 1.0);
        setWindowOpacity(1.0 - bezierEase(t, 0.16, 1.0, 0.3, 1.0));
    }
    // Only the wash and the turning ring change the picture, and after the wash only the edge
    // band; the fade is the window's opacity.
    const double elapsed = now - m_shownAt;
    if (m_kind == Kind::marquee && m_animated && elapsed <= kTurnSeconds) {
        if (!mask().isEmpty() || elapsed > kWashSeconds + 0.05) {
            update(edgeBand(m_kind, size()));
        } else {
            update();
        }
    }
}

void FlashPanelWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintContent(painter, m_kind, QSizeF(size()), clock().uptime() - m_shownAt, m_animated);
}

void FlashPanelWidget::paintContent(QPainter& painter, Kind kind, const QSizeF& size, double elapsed, bool animated)
{
    const QRectF bounds(QPointF(0, 0), size);
    if (kind == Kind::flash) {
        painter.fillRect(bounds, QColor(255, 255, 255, qRound(0.32 * 255)));
        painter.setPen(QPen(QColor(255, 255, 255, qRound(0.92 * 255)), 4));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(bounds.adjusted(2, 2, -2, -2));
        return;
    }
    if (animated) {
        const double t = std::clamp(elapsed / kWashSeconds, 0.0, 1.0);
        const double wash = 0.16 * (1.0 - (1.0 - (1.0 - t) * (1.0 - t)));  // ease-out to 0
        painter.fillRect(bounds, QColor(255, 255, 255, qRound(wash * 255)));
    }
    const QRectF ring = bounds.adjusted(3.5, 3.5, -3.5, -3.5);
    const double radius = marqueeRingRadius(size.width(), size.height());
    const QPainterPath ringPath = continuousRoundedRectPath(ring, radius);

    // Glow: a violet stroke with a teal halo.
    for (int i = 3; i >= 1; --i) {
        painter.strokePath(ringPath, QPen(QColor(0x2E, 0xC4, 0xB6, qRound(0.68 * 255 / (i * 2.5))), 6.5 + i * 5.0));
    }
    painter.strokePath(ringPath, QPen(QColor(0xA3, 0x5E, 0xE8, qRound(0.38 * 255)), 6.5));

    // The spectrum ring, its gradient turned by up to -1.45 pi over 0.58 s.
    double angle = 0;
    if (animated) {
        const double t = std::clamp(elapsed / 0.58, 0.0, 1.0);
        angle = -1.45 * std::numbers::pi * bezierEase(t, 0.22, 0.85, 0.3, 1.0);
    }
    // Qt's conical gradient runs counter-clockwise from 3 o'clock; the ring starts at 12 o'clock.
    QConicalGradient gradient(bounds.center(), 90.0 - angle * 180.0 / std::numbers::pi);
    const auto& colors = spectrumGradientColors();
    const auto& locations = spectrumGradientLocations();
    for (qsizetype i = 0; i < colors.size(); ++i) {
        gradient.setColorAt(1.0 - locations[i], colors[i]);
    }
    painter.strokePath(ringPath, QPen(QBrush(gradient), 4.4));

    const QPainterPath rim = continuousRoundedRectPath(ring.adjusted(1.6, 1.6, -1.6, -1.6), std::max(radius - 1.5, 2.0));
    painter.strokePath(rim, QPen(QColor(255, 255, 255, qRound(0.75 * 255)), 1.15));
}

} // namespace vq

namespace vq {

namespace {

// A pooled panel lent to one effect.
class LentPanel final : public FlashPanel {
public:
    LentPanel(FlashPanelWidget* widget, std::shared_ptr<bool> inUse) : m_widget(widget), m_inUse(std::move(inUse)) {}
    ~LentPanel() override
    {
        if (m_widget) {
            m_widget->orderOut();
        }
        *m_inUse = false;
    }
    void show() override
    {
        if (m_widget) {
            m_widget->show();
        }
    }
    void fadeOut(double duration) override
    {
        if (m_widget) {
            m_widget->fadeOut(duration);
        }
    }
    void orderOut() override
    {
        if (m_widget) {
            m_widget->orderOut();
        }
    }

private:
    QPointer<FlashPanelWidget> m_widget;
    std::shared_ptr<bool> m_inUse;
};

} // namespace

FlashPanelPool::~FlashPanelPool()
{
    for (Slot& slot : m_panels) {
        delete slot.widget.data();
    }
}

std::unique_ptr<FlashPanel> FlashPanelPool::take(FlashPanel::Kind kind, const QRectF& frame, double scale, bool animated)
{
    std::erase_if(m_panels, [](const Slot& slot) { return !slot.widget; });
    for (Slot& slot : m_panels) {
        if (!*slot.inUse) {
            *slot.inUse = true;
            slot.widget->configure(kind, frame, animated);
            return std::make_unique<LentPanel>(slot.widget.data(), slot.inUse);
        }
    }
    auto* widget = new FlashPanelWidget(kind, frame, scale, animated);
    Slot slot{widget, std::make_shared<bool>(true)};
    m_panels.push_back(slot);
    return std::make_unique<LentPanel>(widget, slot.inUse);
}

} // namespace vq
