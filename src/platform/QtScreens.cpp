/*
 * Builds the list of displays in the service's global coordinates and places the pointer and
 * windows in them. current() makes a fresh list from the RandR monitors when there are any, else
 * from Qt's screens, and screens() matches it against the previous list to reuse unchanged
 * objects. mainScreen() and screenOfWindow() go through screens(), so they hand out those same
 * objects. The change signal carries no details; a listener asks for the list again.
 */
#include "platform/QtScreens.h"

#include "platform/FakeScreens.h"
#include "platform/GlobalCoordinates.h"
#include "platform/RandrMonitors.h"
#include "platform/Services.h"

#include <QCursor>
#include <QGuiApplication>
#include <QWindow>

#include <algorithm>

namespace vq::platform {

// The application object must exist by now. Without it nothing is connected and m_monitors stays
// null, so no change is ever announced by this object.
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
    // Screens already present cause no screenAdded signal, so they are watched here.
    for (QScreen* screen : QGuiApplication::screens()) {
        watch(screen);
    }
    m_monitors = new RandrMonitors;
    m_monitors->setParent(this);
    connect(m_monitors, &RandrMonitors::changed, this, &Screens::screensChanged);
}

QtScreens::~QtScreens() = default;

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
    // The hash is seeded with a constant and works on UTF-8 bytes, so a name gives the same number
    // in every run. The multiplication is meant to wrap modulo 2^32, which unsigned arithmetic
    // guarantees.
    quint32 hash = 2166136261u;
    for (const char byte : name.toUtf8()) {
        hash ^= static_cast<quint8>(byte);
        hash *= 16777619u;
    }
    // 0 means "unknown" to the callers.
    return hash == 0 ? 1u : hash;
}

// For example, 3840x2160 pixels at (1920, 0) with scale 2 become 1920x1080 at (1920, 0). A scale
// of zero or less leaves the rectangle as it is, which also avoids dividing by zero.
QRect QtScreens::monitorGeometryInPoints(const QRect& pixels, double scale)
{
    if (scale <= 0 || scale == 1.0) {
        return pixels;
    }
    // Qt keeps a screen's top-left in device pixels and divides only its size.
    return QRect(pixels.topLeft(), (QSizeF(pixels.size()) / scale).toSize());
}

QList<ScreenInfo> QtScreens::screensFromMonitors(QList<RandrMonitors::Monitor> monitors,
                                                 const QList<QtScreenState>& qtScreens, double fallbackScale)
{
    QList<ScreenInfo> result;
    if (monitors.isEmpty()) {
        return result;
    }
    const auto primary = std::find_if(monitors.begin(), monitors.end(), [](const auto& m) { return m.primary; });
    if (primary != monitors.end() && primary != monitors.begin()) {
        // Moves the primary to the front and keeps the order of the others: A, B, P, C becomes P,
        // A, B, C. With no monitor marked primary, the first one takes that role.
        std::rotate(monitors.begin(), primary, primary + 1);
    }
    // The search does not stop at the first match, so of several Qt screens with one name the last
    // is used.
    auto stateOf = [&](const QString& name) -> const QtScreenState* {
        const QtScreenState* found = nullptr;
        for (const QtScreenState& candidate : qtScreens) {
            if (candidate.name == name) {
                found = &candidate;
            }
        }
        return found;
    };
    auto scaleOf = [&](const QtScreenState* state) {
        return state && state->devicePixelRatio > 0 ? state->devicePixelRatio : fallbackScale;
    };
    const QtScreenState* primaryState = stateOf(monitors.first().name);
    // Every frame below is converted relative to the first monitor, so the reordering has to come
    // before this.
    const GlobalCoordinates coordinates(
        QRectF(monitorGeometryInPoints(monitors.first().geometry, scaleOf(primaryState))));
    for (const RandrMonitors::Monitor& monitor : std::as_const(monitors)) {
        const QtScreenState* state = stateOf(monitor.name);
        const double scale = scaleOf(state);
        const QRect geometry = monitorGeometryInPoints(monitor.geometry, scale);
        ScreenInfo info;
        info.name = monitor.name;
        info.displayNumber = displayNumberForName(info.name);
        info.frame = coordinates.rectFromQt(QRectF(geometry));
        // Qt's work area is only trusted while Qt agrees on the monitor's geometry.
        const bool qtCurrent = state && state->geometry == geometry;
        // When Qt's geometry differs, or Qt has no screen of that name, the whole monitor counts
        // as visible.
        info.visibleFrame = coordinates.rectFromQt(QRectF(qtCurrent ? state->availableGeometry : geometry));
        info.backingScaleFactor = scale;
        info.qscreen = state ? state->screen : nullptr;
        result.append(std::move(info));
    }
    return result;
}

QList<ScreenInfo> QtScreens::current() const
{
    const QList<QScreen*> qtScreens = QGuiApplication::screens();
    if (m_monitors && m_monitors->available() && !m_monitors->monitors().isEmpty()) {
        QList<QtScreenState> states;
        for (QScreen* screen : qtScreens) {
            states.append(
                {screen->name(), screen->geometry(), screen->availableGeometry(), screen->devicePixelRatio(), screen});
        }
        // The application's ratio, which is the highest of all screens, serves monitors that Qt
        // has no screen for.
        return screensFromMonitors(m_monitors->monitors(), states, qGuiApp->devicePixelRatio());
    }
    QList<ScreenInfo> result;
    QList<QScreen*> ordered = qtScreens;
    // Puts Qt's primary screen first, since mainScreen() takes the first entry of the list.
    if (QScreen* primary = QGuiApplication::primaryScreen(); primary && ordered.removeOne(primary)) {
        ordered.prepend(primary);
    }
    const GlobalCoordinates coordinates = GlobalCoordinates::current();
    for (QScreen* screen : ordered) {
        ScreenInfo info;
        info.name = screen->name();
        info.displayNumber = displayNumberForName(info.name);
        info.frame = coordinates.rectFromQt(QRectF(screen->geometry()));
        info.visibleFrame = coordinates.rectFromQt(QRectF(screen->availableGeometry()));
        info.backingScaleFactor = screen->devicePixelRatio();
        info.qscreen = screen;
        result.append(std::move(info));
    }
    return result;
}

QList<ScreenRef> QtScreens::screens()
{
    QList<ScreenRef> result;
    for (ScreenInfo& info : current()) {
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
    // Only the latest list is remembered, so a display that goes away for one call and then
    // returns gets a new object.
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
        // A monitor without a Qt screen has a null qscreen and cannot match, as the window's
        // screen was found non-null above.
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
    // frameGeometry() includes the window manager's frame, so the title bar and borders count.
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
