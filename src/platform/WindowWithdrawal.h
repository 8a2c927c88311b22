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
        // this call), when those of them in hidden are gone or when boundSeconds have passed (the
        // others stay on the screen and are not waited for). Dropping the watch drops done.
        virtual void whenWithdrawn(const QList<quint64>& hidden, double boundSeconds,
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
