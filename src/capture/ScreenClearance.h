#pragma once

#include "platform/WindowWithdrawal.h"

#include <QHash>
#include <QObject>

#include <functional>
#include <memory>

namespace vq::capture {

// Takes the program's own windows off the screen before a picture of it. The X server cannot
// leave windows out of a picture, so they are hidden first and the picture waits for the
// server's word that they are gone (platform::WindowWithdrawal): every frame unmapped, however
// long a busy window manager takes, up to a safety bound, and the area beneath repainted, for a
// frame time or so. A repaint that never comes is logged and the picture goes ahead (the frames
// are gone); a frame still mapped when the bound runs out refuses the picture, since it would
// show the program's own window. Nothing is waited for when nothing was shown. Main thread.
class ScreenClearance : public QObject {
    Q_OBJECT
public:
    static constexpr platform::WithdrawalBounds kBounds{2.0, 0.15};
    // A window hidden this recently may still show (a compositor's frame may be to come).
    static constexpr double kRecentlyHidden = 0.3;

    explicit ScreenClearance(QObject* parent = nullptr);
    ~ScreenClearance() override;

    // Notes the program's top-level windows that show (or hid a moment ago), runs hide, which
    // takes them off the screen, and runs proceed once the server says the hidden ones are gone,
    // or refused when one of them was still on the screen at the bound. Returns false, and runs
    // nothing more, when there was nothing to wait for: the caller goes on at once. A newer clear
    // drops the wait of an older one.
    bool clear(const std::function<void()>& hide, std::function<void()> proceed, std::function<void()> refused);
    bool waiting() const { return m_watch != nullptr; }
    // Drops a running wait; its proceed never runs.
    void cancel() { m_watch.reset(); }

private:
    bool eventFilter(QObject* watched, QEvent* event) override;

    QHash<quint64, double> m_hiddenAt; // native window id -> uptime
    std::unique_ptr<platform::WindowWithdrawal::Watch> m_watch;
};

} // namespace vq::capture
