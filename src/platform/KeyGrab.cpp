/*
 * Grabs a single key without modifiers through a hot-key connection and passes its presses to a
 * callback until the grab object is destroyed. The key is registered before the object is made, so
 * an existing grab always has a connection.
 */
#include "platform/KeyGrab.h"

#include <QGuiApplication>
#include <QTimer>

namespace vq::platform {

namespace {
constexpr quint32 kGrabID = 1;
} // namespace

std::shared_ptr<HotKeys> makeKeyGrabConnection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        return nullptr;
    }
    return makeDefaultService<HotKeys>();
}

std::unique_ptr<KeyGrab> KeyGrab::grab(std::shared_ptr<HotKeys> connection, quint16 keyCode, QObject* context,
                                       std::function<void()> onPress)
{
    if (!connection || !connection->registerHotKey(kGrabID, keyCode, 0)) {
        return nullptr;
    }
    std::unique_ptr<KeyGrab> grab(new KeyGrab(std::move(connection)));
    grab->m_pressed = QObject::connect(grab->m_connection.get(), &HotKeys::pressed, context,
                                       [onPress = std::move(onPress)](quint32 id) {
                                           // The signal carries the id of the hot key, so presses
                                           // of other ids on this connection are ignored.
                                           if (id == kGrabID) {
                                               onPress();
                                           }
                                       });
    return grab;
}

KeyGrab::~KeyGrab()
{
    // Disconnecting first keeps onPress from running during the teardown.
    QObject::disconnect(m_pressed);
    m_connection->unregisterAll();
    // The grab may end from inside a press its connection is still reporting: the connection
    // goes once that event is over.
    if (QCoreApplication* app = QCoreApplication::instance()) {
        // The empty lambda owns the connection until the event loop runs it.
        QTimer::singleShot(0, app, [connection = std::move(m_connection)] {});
    }
}

} // namespace vq::platform
