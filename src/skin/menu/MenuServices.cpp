#include "skin/menu/MenuServices.h"

#include <QGuiApplication>
#include <QScreen>

namespace vq {

namespace {

// The height that turns y down into y up: the primary screen's bottom edge.
double primaryBottom()
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? primary->geometry().bottom() + 1 : 0;
}

QRectF flip(const QRectF& rect)
{
    return QRectF(rect.x(), primaryBottom() - rect.y() - rect.height(), rect.width(), rect.height());
}

quint64 g_defaultRequests = 0;

MenuServices defaults()
{
    MenuServices services;
    // Until the program's feedback service is wired in, the menu counts its own requests.
    services.playRequestCount = [] { return g_defaultRequests; };
    services.play = [](MenuSound) { ++g_defaultRequests; };
    services.scheduleMemoryRelief = [](double) {};
    services.pointFromQt = [](QPointF p) { return QPointF(p.x(), primaryBottom() - p.y()); };
    services.rectToQt = [](QRectF r) { return flip(r); };
    services.visibleFrameAt = [](QPointF p) -> std::optional<QRectF> {
        const QPointF qt(p.x(), primaryBottom() - p.y());
        QScreen* screen = QGuiApplication::screenAt(qt.toPoint());
        if (!screen) {
            screen = QGuiApplication::primaryScreen();
        }
        if (!screen) {
            return std::nullopt;
        }
        return flip(screen->availableGeometry());
    };
    return services;
}

} // namespace

MenuServices& menuServices()
{
    static MenuServices services = defaults();
    return services;
}

void resetMenuServices()
{
    menuServices() = defaults();
}

} // namespace vq
