#include "shelf/controller/ShelfDeparture.h"

#include "platform/Clock.h"
#include "platform/ClockTask.h"
#include "platform/Compositing.h"
#include "platform/Services.h"
#include "skin/Motion.h"

#include <QHash>
#include <QPainter>
#include <QWidget>

#include <cmath>
#include <memory>

namespace vq::shelf {

namespace {

// One running departure: a transparent window that never takes the pointer. It bypasses the
// window manager: a managed window gets a frame, and a window manager may give that frame the
// clicks when the window was click-through before it was framed.
class DeparturePanel final : public QWidget {
public:
    DeparturePanel(const QRect& area, QList<ShelfDeparture::Item> items)
        : QWidget(nullptr,
                  Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint
                      | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus),
          m_items(std::move(items))
    {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(area);
        m_start = platform::service<platform::Clock>().uptime();
    }

    platform::ClockTask frames;
    platform::ClockTask end;

    void step() { update(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const double t =
            std::clamp((platform::service<platform::Clock>().uptime() - m_start) / ShelfDeparture::kDuration, 0.0, 1.0);
        const double eased = t * t; // ease in
        const double opacity = t < 0.3 ? 1.0 - 0.06 * (t / 0.3) : 0.94 * (1.0 - (t - 0.3) / 0.7);
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setOpacity(std::max(0.0, opacity));
        for (const ShelfDeparture::Item& item : std::as_const(m_items)) {
            const QPointF centre = QPointF(item.frame.center()) - QPointF(geometry().topLeft())
                + QPointF(0, ShelfDeparture::kDrop * eased);
            painter.save();
            painter.translate(centre);
            // Qt's y runs down, so a positive tilt of the y-up space turns the other way here.
            painter.rotate(-ShelfDeparture::tilt(item.frame.center().x()) * t * 180.0 / M_PI);
            painter.drawImage(
                QRectF(-item.frame.width() / 2.0, -item.frame.height() / 2.0, item.frame.width(), item.frame.height()),
                item.image);
            painter.restore();
        }
    }

private:
    QList<ShelfDeparture::Item> m_items;
    double m_start = 0;
};

QHash<QUuid, DeparturePanel*>& registry()
{
    static QHash<QUuid, DeparturePanel*> panels;
    return panels;
}

void dismiss(DeparturePanel* panel)
{
    panel->frames.cancel();
    panel->end.cancel();
    panel->hide();
    panel->deleteLater();
}

} // namespace

double ShelfDeparture::tilt(double midX)
{
    return midX - 2 * std::trunc(midX / 2) < 1 ? 0.055 : -0.055;
}

void ShelfDeparture::launch(const QList<Item>& items)
{
    // The falling cards are drawn in a translucent window of their own: without a compositor
    // that would be a black box over the desktop, so they are left out like reduced motion.
    if (items.isEmpty() || skin::reducedMotion() || !platform::service<platform::Compositing>().running()) {
        return;
    }
    QRect united;
    for (const Item& item : items) {
        united = united.united(item.frame);
    }
    const QRect area = united.united(united.translated(0, int(kDrop))).adjusted(-14, -14, 14, 14);
    auto* panel = new DeparturePanel(area, items);
    const QUuid id = QUuid::createUuid();
    registry().insert(id, panel);
    panel->show();
    panel->frames.every(1.0 / 60.0, [panel] { panel->step(); });
    panel->end.after(kDuration + 0.02, [id] { finish(id); });
}

void ShelfDeparture::finish(const QUuid& id)
{
    if (DeparturePanel* panel = registry().take(id)) {
        dismiss(panel);
    }
}

void ShelfDeparture::cancelAll()
{
    const auto panels = registry().values();
    registry().clear();
    for (DeparturePanel* panel : panels) {
        dismiss(panel);
    }
}

int ShelfDeparture::runningCount()
{
    return int(registry().size());
}

} // namespace vq::shelf
