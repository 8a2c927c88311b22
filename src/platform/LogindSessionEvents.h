#pragma once

#include "platform/SessionEvents.h"

#include <QStringList>

namespace vq::platform {

// Sleep, shutdown and lock from logind on the system bus, and the screen saver's lock on the
// session bus, where each is present.
class LogindSessionEvents final : public SessionEvents {
    Q_OBJECT
public:
    LogindSessionEvents();
    ~LogindSessionEvents() override;

private:
    void watchMounts();
    void mountsChanged();

    int m_mountInfo = -1;
    QStringList m_mountPoints;

private Q_SLOTS:
    void prepareForSleep(bool starting);
    void prepareForShutdown(bool starting);
    void lockRequested();
    void screenSaverActiveChanged(bool active);
};

} // namespace vq::platform
