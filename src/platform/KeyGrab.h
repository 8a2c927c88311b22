#pragma once

#include "platform/HotKeys.h"

#include <QMetaObject>

#include <functional>
#include <memory>

namespace vq::platform {

// A hot-key connection of its own for a short grab of one key: a fresh one on the X server the
// program's windows are on; null elsewhere (the offscreen platform), where nothing is grabbed.
std::shared_ptr<HotKeys> makeKeyGrabConnection();

// One key, without modifiers, grabbed on a connection of its own while this object lives: each
// press runs onPress on the main thread (while context lives), whichever program has the
// keyboard. The key belongs to the other programs again as soon as the grab goes.
class KeyGrab {
public:
    // Null without a connection, or when the key cannot be grabbed (another program holds it).
    static std::unique_ptr<KeyGrab> grab(std::shared_ptr<HotKeys> connection, quint16 keyCode, QObject* context,
                                         std::function<void()> onPress);
    ~KeyGrab();
    KeyGrab(const KeyGrab&) = delete;
    KeyGrab& operator=(const KeyGrab&) = delete;

private:
    explicit KeyGrab(std::shared_ptr<HotKeys> connection) : m_connection(std::move(connection)) {}

    std::shared_ptr<HotKeys> m_connection;
    QMetaObject::Connection m_pressed;
};

} // namespace vq::platform
