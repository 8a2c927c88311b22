#pragma once

#include "platform/ButtonPressObservers.h"
#include "platform/GlobalInputMonitor.h"

class QSocketNotifier;
struct xcb_connection_t;

namespace vq::platform {

// Raw button events of XInput 2 on the root window, read on a connection of its own: raw events
// reach every client that asks for them, whatever grabs are active, and take nothing away.
class XInputGlobalInputMonitor final : public GlobalInputMonitor {
public:
    XInputGlobalInputMonitor();
    ~XInputGlobalInputMonitor() override;

    bool canObserve() const override { return m_connection != nullptr; }
    std::unique_ptr<Observation> observeButtonPresses(PressHandler handler) override;

private:
    class XObservation;
    void select(bool on);
    void readEvents();

    xcb_connection_t* m_connection = nullptr;
    unsigned m_root = 0;
    int m_opcode = 0;
    QSocketNotifier* m_notifier = nullptr;
    ButtonPressObservers m_observers;
};

} // namespace vq::platform
