#include "capture/FlashPanelWidget.h"

#include "capture/CaptureLog.h"

#include "capture/MarqueeDrawing.h"
#include "skin/Motion.h"
#include "platform/GlobalCoordinates.h"
#include "platform/Services.h"
#include "platform/Compositing.h"

#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace vq::capture {

namespace {

platform::Clock& clock()
{
    return platform::service<platform::Clock>();
}

// How far in from the edges the flash's border reaches (points).
constexpr int kFlashBand = 4;
constexpr double kWashSeconds = 0.18;
constexpr double kTurnSeconds = 0.6;

} // namespace

FlashPanelWidget::FlashPanelWidget(Kind kind, const QRectF& frame, double, bool animated)
    : QWidget(nullptr,
              Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint
                  | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus),
      m_kind(kind), m_animated(animated)
{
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
    const bool compositor = platform::service<platform::Compositing>().running();
    if (compositor) {
        clearMask();
    } else {
        setMask(edgeBand(kind, size()));
    }
    setOpaque(!compositor);
}

void FlashPanelWidget::setOpaque(bool opaque)
{
    if (opaque == m_opaque && testAttribute(Qt::WA_TranslucentBackground) != opaque) {
        return;
    }
    // Without a compositor a translucent window shows its colours over black anyway, and the X
    // server then keeps a full-size copy of the window that it blends on every change: an opaque
    // panel painted over black shows the same pixels without that copy. The window's depth is
    // chosen when it is made, so a kept panel is made again when a compositor comes or goes.
    if (testAttribute(Qt::WA_WState_Created)) {
        destroy();
    }
    m_opaque = opaque;
    setAttribute(Qt::WA_TranslucentBackground, !opaque);
    setAttribute(Qt::WA_OpaquePaintEvent, opaque);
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
    raise(); // a kept panel goes back above the windows shown since
    qCDebug(lcCapture).nospace() << "flash shown in window 0x" << Qt::hex << winId();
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

void FlashPanelWidget::prepare()
{
    create();
    if (m_kind == Kind::marquee && devicePixelRatioF() == 1.0) {
        m_marquee.prepare(size());
    }
}

void FlashPanelWidget::tick()
{
    const double now = clock().uptime();
    if (m_fadeStart >= 0) {
        const double t = std::clamp((now - m_fadeStart) / std::max(m_fadeDuration, 1e-6), 0.0, 1.0);
        setWindowOpacity(1.0 - skin::cubicBezierEase(t, 0.16, 1.0, 0.3, 1.0));
    }
    // Only the wash and the turning ring change the picture, and after the wash only the edge
    // band; the fade is the window's opacity.
    const double elapsed = now - m_shownAt;
    if (m_kind == Kind::marquee && m_animated && elapsed <= kTurnSeconds) {
        if (elapsed > kWashSeconds + 0.05 && devicePixelRatioF() == 1.0) {
            m_marquee.prepare(size());
            update(m_marquee.turningRegion());
        } else if (!mask().isEmpty() || elapsed > kWashSeconds + 0.05) {
            update(edgeBand(m_kind, size()));
        } else {
            update();
        }
    }
}

void FlashPanelWidget::paintEvent(QPaintEvent* event)
{
    // A masked panel shows its edge band alone; a show asks for the whole panel, whose inside
    // would be painted for nothing while the capture's PNG is encoded.
    const QRegion region = mask().isEmpty() ? event->region() : event->region().intersected(mask());
    if (region.isEmpty()) {
        return;
    }
    QPainter painter(this);
    const double elapsed = clock().uptime() - m_shownAt;
    if (m_kind == Kind::marquee && devicePixelRatioF() == 1.0) {
        m_marquee.paint(painter, region, size(), elapsed, m_animated, m_opaque ? qRgb(0, 0, 0) : 0);
        return;
    }
    painter.setClipRegion(region);
    if (m_opaque) {
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect& rect : region) {
            painter.fillRect(rect, Qt::black);
        }
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    painter.setRenderHint(QPainter::Antialiasing);
    paintContent(painter, m_kind, QSizeF(size()), elapsed, m_animated);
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
    if (const int wash = marqueeWashAlpha(elapsed, animated); wash > 0) {
        painter.fillRect(bounds, QColor(255, 255, 255, wash));
    }
    drawMarqueeGlow(painter, size);
    drawMarqueeRing(painter, size, elapsed, animated);
    drawMarqueeRim(painter, size);
}

} // namespace vq::capture

namespace vq::capture {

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
    void prepare() override
    {
        if (m_widget) {
            m_widget->prepare();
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

void FlashPanelPool::dropIdle()
{
    std::erase_if(m_panels, [](const Slot& slot) {
        if (slot.widget && *slot.inUse) {
            return false;
        }
        delete slot.widget.data();
        return true;
    });
}

std::unique_ptr<FlashPanel> FlashPanelPool::take(FlashPanel::Kind kind, const QRectF& frame, double scale,
                                                 bool animated)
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

} // namespace vq::capture
