#pragma once

#include "platform/ButtonPressObservers.h"
#include "platform/GlobalInputMonitor.h"

#include <memory>

namespace vq::platform {

class XcbConnection;

// Raw button events of XInput 2 on the root window, read on a connection of its own: raw events
// reach every client that asks for them, whatever grabs are active, and take nothing away.
class XInputGlobalInputMonitor final : public GlobalInputMonitor {
public:
    XInputGlobalInputMonitor();
    ~XInputGlobalInputMonitor() override;

    bool canObserve() const override { return m_x != nullptr; }
    std::unique_ptr<Observation> observeButtonPresses(PressHandler handler) override;

private:
    void select(bool on);
    void readEvents();

    std::unique_ptr<XcbConnection> m_x;
    int m_opcode = 0;
    std::shared_ptr<ButtonPressObservers> m_observers;
};

} // namespace vq::platform
