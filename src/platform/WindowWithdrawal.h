#pragma once

#include "platform/Services.h"

#include <QList>

#include <functional>
#include <memory>

namespace vq::platform {

// How taking windows off the screen went.
struct WithdrawalOutcome {
    // Every window and its frame were unmapped and the area beneath repainted in time.
    bool complete = true;
    // Frames still on the screen, and frames whose area was not yet repainted, when the bound ran out.
    int framesLeft = 0;
    int unpaintedFrames = 0;
    double waitedSeconds = 0;
    // The program's windows held by the frames still on the screen.
    QList<quint64> windowsLeft;
};

// How long a wait may last. A window manager that is slow or stopped a moment can hold a frame on
// the screen well past a frame time, so the wait for the frames to be unmapped is generous; the
// repaint that follows is the server's or the compositor's next frame, or it never comes (a
// compositor that had not drawn the window yet), so that wait is short and starts only once
// every frame is gone. A compositor known to answer a request for a repaint is waited for within
// the unmap bound instead: one busy or stopped a moment would leave the windows in the picture.
struct WithdrawalBounds {
    double unmapSeconds = 2.0;
    double repaintSeconds = 0.15;
    bool operator==(const WithdrawalBounds&) const = default;
};

// Taking the program's own windows off the screen before a picture of it. X11 cannot leave a
// window out of a grab, so a capture hides its windows and waits for the server's word that they
// are gone: unmapped, the window manager's frames withdrawn and the area beneath repainted (with
// a compositor, its next frame). Main thread.
class WindowWithdrawal {
public:
    // One wait for a set of windows.
    class Watch {
    public:
        virtual ~Watch() = default;
        // Once the windows were told to hide: done runs on the main thread, later (never inside
        // this call), when those of them in hidden are gone or when a bound has run out (the
        // others stay on the screen and are not waited for). Dropping the watch drops done.
        virtual void whenWithdrawn(const QList<quint64>& hidden, WithdrawalBounds bounds,
                                   std::function<void(WithdrawalOutcome)> done) = 0;
    };

    virtual ~WindowWithdrawal() = default;

    // Starts watching, before they are hidden, the program's top-level windows given by their
    // native ids (those on the screen and those hidden a moment ago, whose area may not yet be
    // repainted). Null when none of them needs waiting for.
    virtual std::unique_ptr<Watch> watch(const QList<quint64>& windows) = 0;
};

template <>
std::shared_ptr<WindowWithdrawal> makeDefaultService<WindowWithdrawal>();

} // namespace vq::platform
