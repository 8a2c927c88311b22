#pragma once

#include "platform/Services.h"

#include <QList>
#include <QtGlobal>
#include <QPointF>
#include <QRect>

#include <functional>
#include <memory>

class QWindow;

namespace vq::platform {

// The mouse pointer as the whole desktop sees it: where it is, which buttons are down, and
// whether it moved or clicked anywhere (in any application) since one last looked. Also which
// parts of the program's own windows take the pointer at all. Main thread.
class Pointer {
public:
    struct State {
        QPointF location; // global y-up space, points
        bool leftDown = false;
        bool anyDown = false;
        bool buttonsKnown = false; // false when the desktop could not be asked
    };

    // Stops observing when destroyed.
    class Observation {
    public:
        virtual ~Observation() = default;
    };

    virtual ~Pointer() = default;

    // Queried from the server at each call (no cached value).
    virtual State state() = 0;

    // False when motion anywhere on the desktop cannot be observed (no X server, no XInput 2).
    virtual bool canObserveActivity() const = 0;
    // Calls handler on the main thread after the pointer moved or a button was pressed or released
    // anywhere, until the observation is destroyed; several events that arrive together make one
    // call. nullptr when observing is not possible. Nothing is read while no one observes.
    // Motion before the observation starts is not reported; a state() read after this returns
    // sees any motion the observation missed.
    virtual std::unique_ptr<Observation> observeActivity(std::function<void()> handler) = 0;

    // Lets the pointer reach window only inside region (window coordinates in points); clicks
    // anywhere else fall through to what lies below. An empty list lets every click through.
    virtual void setInputRegion(QWindow* window, const QList<QRect>& region) = 0;
    // The whole window takes the pointer again.
    virtual void clearInputRegion(QWindow* window) = 0;

    // Changes whenever a program on the desktop starts a drag and drop (XDND), so a drag under
    // way is told apart from a button merely held down. Reading it asks the server nothing.
    virtual quint64 dragChangeCount() = 0;
    // Whether the window in front (the active one) is in full-screen mode.
    virtual bool fullScreenInFront() = 0;
    // Whether window is the frontmost window taking the pointer where the pointer is now: false
    // when another window (another program's, or one of ours that takes the pointer there) lies
    // in front of it, or when the desktop could not be asked. True when there is no desktop.
    virtual bool isFrontmostUnderPointer(const QWindow* window) = 0;
};

template <>
std::shared_ptr<Pointer> makeDefaultService<Pointer>();

} // namespace vq::platform
