#include "platform/QtScreens.h"

#include "platform/FakeScreens.h"
#include "platform/GlobalCoordinates.h"
#include "platform/Services.h"

#include <QCursor>
#include <QGuiApplication>
#include <QWindow>

namespace vq::platform {

QtScreens::QtScreens()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app) {
        return;
    }
    connect(app, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watch(screen);
        Q_EMIT screensChanged();
    });
    connect(app, &QGuiApplication::screenRemoved, this, &Screens::screensChanged);
    connect(app, &QGuiApplication::primaryScreenChanged, this, &Screens::screensChanged);
    for (QScreen* screen : QGuiApplication::screens()) {
        watch(screen);
    }
}

void QtScreens::watch(QScreen* screen)
{
    connect(screen, &QScreen::geometryChanged, this, &Screens::screensChanged);
    connect(screen, &QScreen::availableGeometryChanged, this, &Screens::screensChanged);
}

std::optional<quint32> QtScreens::displayNumberForName(const QString& name)
{
    if (name.isEmpty()) {
        return std::nullopt;
    }
    quint32 hash = 2166136261u;
    for (const char byte : name.toUtf8()) {
        hash ^= static_cast<quint8>(byte);
        hash *= 16777619u;
    }
    // 0 means "unknown" to the callers.
    return hash == 0 ? 1u : hash;
}

QList<ScreenRef> QtScreens::screens()
{
    QList<QScreen*> ordered = QGuiApplication::screens();
    if (QScreen* primary = QGuiApplication::primaryScreen(); primary && ordered.removeOne(primary)) {
        ordered.prepend(primary);
    }
    const GlobalCoordinates coordinates = GlobalCoordinates::current();
    QList<ScreenRef> result;
    for (QScreen* screen : ordered) {
        ScreenInfo info;
        info.name = screen->name();
        info.displayNumber = displayNumberForName(info.name);
        info.frame = coordinates.rectFromQt(QRectF(screen->geometry()));
        info.visibleFrame = coordinates.rectFromQt(QRectF(screen->availableGeometry()));
        info.backingScaleFactor = screen->devicePixelRatio();
        info.qscreen = screen;
        // Keep the object of an unchanged display, so identity means "not stale".
        ScreenRef kept;
        for (const ScreenRef& old : std::as_const(m_last)) {
            if (old->sameState(info)) {
                kept = old;
                break;
            }
        }
        result.append(kept ? kept : std::make_shared<const ScreenInfo>(std::move(info)));
    }
    m_last = result;
    return result;
}

ScreenRef QtScreens::mainScreen()
{
    const auto all = screens();
    return all.isEmpty() ? nullptr : all.first();
}

QPointF QtScreens::mouseLocation()
{
    return GlobalCoordinates::current().pointFromQt(QCursor::pos());
}

ScreenRef QtScreens::screenOfWindow(const QWindow* window)
{
    if (!window || !window->screen()) {
        return nullptr;
    }
    for (const ScreenRef& screen : screens()) {
        if (screen->qscreen == window->screen()) {
            return screen;
        }
    }
    return nullptr;
}

QRectF QtScreens::frameOfWindow(const QWindow* window)
{
    if (!window) {
        return {};
    }
    return GlobalCoordinates::current().rectFromQt(QRectF(window->frameGeometry()));
}

template <>
std::shared_ptr<Screens> makeDefaultService<Screens>()
{
    if (useFakes()) {
        return std::make_shared<FakeScreens>();
    }
    return std::make_shared<QtScreens>();
}

} // namespace vq::platform
