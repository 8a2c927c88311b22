#pragma once

#include <QAbstractNativeEventFilter>

namespace vq::platform {

// Tells a focus loss that only lasts while a keyboard grab is active (a hot key being held,
// another program's passive grab firing, a menu of the window manager) from the user moving to
// another window. The X server marks the first kind with the grab focus modes: the program
// keeps its place and gets the focus back when the grab ends.
class GrabFocusWatch final : public QAbstractNativeEventFilter {
public:
    // The watch of this process's X connection, installed on first use. Without X (offscreen,
    // fakes) the focus is never away for a grab.
    static GrabFocusWatch& shared();

    // True from a focus-out in grab mode until the focus comes back.
    bool awayForGrab() const { return m_awayForGrab; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    bool m_awayForGrab = false;
};

} // namespace vq::platform
