/*
 * Opens a separate connection to the X server, finds its screen and delivers its events through
 * Qt's event loop. The constructor sets the connection and screen together or leaves both null,
 * and that is what isConnected() reports. After watch(), a readable socket calls the callback,
 * which is expected to drain the queue with takeEvents().
 */
#include "platform/XcbConnection.h"

#include "platform/PlatformLog.h"

#include <QGuiApplication>
#include <QObject>
#include <QSocketNotifier>

namespace vq::platform {

xcb_connection_t* qtXcbConnection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

XcbConnection::XcbConnection()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        return;
    }
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (const int error = xcb_connection_has_error(connection)) {
        qCWarning(lcPlatform) << "cannot connect to the X server" << qgetenv("DISPLAY") << "error" << error;
        // xcb_connect() returns an object even on failure, and it has to be released like a
        // working one.
        xcb_disconnect(connection);
        return;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // The screens form a list that can only be stepped through: for display ":0.1" the number is 1
    // and one step is taken.
    for (int i = 0; i < screenNumber && it.rem > 0; ++i) {
        xcb_screen_next(&it);
    }
    if (it.rem == 0) {
        qCWarning(lcPlatform) << "the X server has no screen" << screenNumber;
        xcb_disconnect(connection);
        return;
    }
    m_connection = connection;
    m_screen = it.data;
}

std::unique_ptr<XcbConnection> XcbConnection::forXcbPlatform()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        return nullptr;
    }
    auto x = std::make_unique<XcbConnection>();
    if (!x->isConnected()) {
        return nullptr;
    }
    return x;
}

XcbConnection::~XcbConnection()
{
    // The notifier goes first because it watches the descriptor that disconnecting closes.
    m_notifier.reset();
    if (m_connection) {
        xcb_disconnect(m_connection);
    }
}

void XcbConnection::watch(QObject* context, std::function<void()> onReadable)
{
    if (!m_connection) {
        return;
    }
    m_notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, context ? context : m_notifier.get(),
                     [onReadable = std::move(onReadable)] { onReadable(); });
}

std::vector<XcbEvent> XcbConnection::takeEvents()
{
    std::vector<XcbEvent> events;
    if (!m_connection) {
        return events;
    }
    // Reads until nothing is left: xcb may take several events off the socket at once, and those
    // already in its queue would not make the socket readable again.
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
        events.emplace_back(event);
    }
    if (const int error = xcb_connection_has_error(m_connection)) {
        // The server went away: the notifier would fire forever on the closed socket.
        qCWarning(lcPlatform) << "the X connection failed with error" << error;
        m_notifier.reset();
    }
    // Events that arrived before a failure are still handed out.
    return events;
}

} // namespace vq::platform
