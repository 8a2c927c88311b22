#pragma once

#include "platform/SessionEvents.h"

namespace vq::platform {

// Sleep, shutdown and lock from logind on the system bus, and the screen saver's lock on the
// session bus, where each is present.
class LogindSessionEvents final : public SessionEvents {
    Q_OBJECT
public:
    LogindSessionEvents();

private Q_SLOTS:
    void prepareForSleep(bool starting);
    void prepareForShutdown(bool starting);
    void lockRequested();
    void screenSaverActiveChanged(bool active);
};

} // namespace vq::platform
