#pragma once

#include <QByteArray>

#include <memory>
#include <mutex>
#include <utility>

namespace vq::platform {

// True when VORQUELL_PLATFORM=fake: every service then starts on its in-memory fake, so the
// whole program can run headless.
inline bool useFakes()
{
    return qgetenv("VORQUELL_PLATFORM") == "fake";
}

// The default implementation of a service: the Linux one, or the fake when useFakes() says so.
// Each interface header declares its specialisation right after the interface, and the Linux
// implementation's .cpp defines it.
template <class Interface>
std::shared_ptr<Interface> makeDefaultService();

template <class Interface>
struct ServiceSlot {
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    static std::shared_ptr<Interface>& slot()
    {
        static std::shared_ptr<Interface> s;
        return s;
    }
};

// The installed implementation of a service, made on first use.
template <class Interface>
Interface& service()
{
    std::lock_guard lock(ServiceSlot<Interface>::mutex());
    auto& slot = ServiceSlot<Interface>::slot();
    if (!slot) {
        slot = makeDefaultService<Interface>();
    }
    return *slot;
}

// The installed implementation, shared: for work that must stay with the implementation it
// started on (a task scheduled on a clock is cancelled on that clock, even after a replacement).
template <class Interface>
std::shared_ptr<Interface> sharedService()
{
    std::lock_guard lock(ServiceSlot<Interface>::mutex());
    auto& slot = ServiceSlot<Interface>::slot();
    if (!slot) {
        slot = makeDefaultService<Interface>();
    }
    return slot;
}

// Replaces a service (tests install fakes; the program installs nothing and gets the defaults).
// Passing nullptr makes the next service() call build the default again.
template <class Interface>
void installService(std::shared_ptr<Interface> implementation)
{
    std::lock_guard lock(ServiceSlot<Interface>::mutex());
    ServiceSlot<Interface>::slot() = std::move(implementation);
}

// Installs an implementation for the lifetime of the guard and puts back whatever was installed
// before (tests replace services this way, so one test cannot leak its fake into the next).
template <class Interface>
class ScopedService {
public:
    explicit ScopedService(std::shared_ptr<Interface> implementation)
    {
        std::lock_guard lock(ServiceSlot<Interface>::mutex());
        m_previous = std::exchange(ServiceSlot<Interface>::slot(), std::move(implementation));
    }
    ~ScopedService()
    {
        std::lock_guard lock(ServiceSlot<Interface>::mutex());
        ServiceSlot<Interface>::slot() = std::move(m_previous);
    }
    ScopedService(const ScopedService&) = delete;
    ScopedService& operator=(const ScopedService&) = delete;

private:
    std::shared_ptr<Interface> m_previous;
};

} // namespace vq::platform
