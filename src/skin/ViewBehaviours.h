#pragma once

#include <QFlags>
#include <QObject>

#include <functional>
#include <memory>

class QWidget;

namespace vq::skin {

// What a view wants to hear about the pointer.
enum class TrackingOption {
    enteredAndExited = 0x1, // enter and leave events (hover)
    mouseMoved = 0x2, // moves without a button pressed
    cursorUpdate = 0x4, // the view sets its own cursor
};
Q_DECLARE_FLAGS(TrackingOptions, TrackingOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TrackingOptions)

// Makes the view receive the pointer events of the options over its visible area, whether or
// not its window is active. Calling it again adds nothing; the tracking lives as long as the
// view. Answers true when it was installed by this call.
bool installTracking(QWidget& view, TrackingOptions options);

// A local event monitor: sees every event the application dispatches, before its receiver,
// for as long as it exists. The handler answers true to swallow the event.
class LocalEventMonitor : public QObject {
public:
    using Handler = std::function<bool(QObject* receiver, QEvent* event)>;
    explicit LocalEventMonitor(Handler handler);
    ~LocalEventMonitor() override;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;

private:
    Handler m_handler;
};

// Removes an owner's pair of monitors, the global one first, and leaves both fields empty.
// Empty fields are only cleared, so calling it twice is harmless.
template <class Global, class Local>
void removeEventMonitors(std::unique_ptr<Global>& global, std::unique_ptr<Local>& local)
{
    global.reset();
    local.reset();
}

// The body of an action: calls the callback when one is set. The call runs on a copy, so the
// callback may replace or clear itself while it runs.
template <class Callback>
void invokeCallback(const Callback& callback)
{
    if (callback) {
        Callback keep = callback;
        keep();
    }
}

} // namespace vq::skin
