#pragma once

#include "platform/ButtonPressObservers.h"
#include "platform/GlobalInputMonitor.h"
#include "platform/KeyPressObservers.h"

#include <QObject>

#include <cstdint>
#include <memory>
#include <optional>

namespace vq::platform {

class XcbConnection;

// The time of the latest pointer press this program received through its own windows.
class LastOwnPress final : public QObject {
public:
    LastOwnPress();
    std::optional<std::uint32_t> time() const { return m_time; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::optional<std::uint32_t> m_time;
};

// Raw button and key events of XInput 2 on the root window, read on a connection of its own: raw events
// reach every client that asks for them, whatever grabs are active, and take nothing away.
class XInputGlobalInputMonitor final : public GlobalInputMonitor {
public:
    XInputGlobalInputMonitor();
    ~XInputGlobalInputMonitor() override;

    bool canObserve() const override { return m_x != nullptr; }
    std::unique_ptr<Observation> observeButtonPresses(PressHandler handler) override;
    std::unique_ptr<Observation> observeKeyPresses(KeyHandler handler) override;

private:
    void select();
    quint32 keysymOf(quint32 keycode);
    void readEvents();

    std::unique_ptr<XcbConnection> m_x;
    int m_opcode = 0;
    std::shared_ptr<ButtonPressObservers> m_observers;
    std::shared_ptr<KeyPressObservers> m_keyObservers;
    bool m_buttons = false;
    bool m_keys = false;
    struct KeySymbols;
    std::unique_ptr<KeySymbols> m_symbols;
    LastOwnPress m_lastOwnPress;
};

} // namespace vq::platform
