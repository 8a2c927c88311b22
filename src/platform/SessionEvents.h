#pragma once

#include "platform/Services.h"

#include <QObject>

#include <memory>

namespace vq::platform {

// What the desktop session tells the program: sleep and wake, a locked screen, and the end of
// the session. A backend only emits what its desktop reports; nothing is guessed.
class SessionEvents : public QObject {
    Q_OBJECT
public:
    ~SessionEvents() override = default;

Q_SIGNALS:
    void aboutToSleep();
    void woke();
    void screenLocked();
    // The user logs out or the machine shuts down.
    void sessionEnding();
    // A file system was unmounted from path (its mount point).
    void volumeUnmounted(const QString& path);
};

template <>
std::shared_ptr<SessionEvents> makeDefaultService<SessionEvents>();

// Emits what a test asks for.
class FakeSessionEvents final : public SessionEvents {
    Q_OBJECT
public:
    void sleep() { Q_EMIT aboutToSleep(); }
    void wake() { Q_EMIT woke(); }
    void lock() { Q_EMIT screenLocked(); }
    void endSession() { Q_EMIT sessionEnding(); }
    void unmount(const QString& path) { Q_EMIT volumeUnmounted(path); }
};

} // namespace vq::platform
