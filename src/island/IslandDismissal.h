#pragma once

#include "island/IslandSlots.h"
#include "platform/ClockTask.h"

#include <functional>

namespace vq::island {

// What leaves the island by itself: the captured actions, the empty-shelf offer and the toasts,
// each after its delay. While the pointer is on the island what would time out stays, and
// leaving arms a shorter dismissal; a popover of the application holds the captured actions.
// Empties the slot and asks its owner to refresh; the owner hears of every captured-actions state
// it clears. Main thread.
class IslandDismissal {
public:
    IslandDismissal(IslandSlots& slots, std::function<void()> refresh, std::function<void()> capturedActionsDismissed)
        : m_slots(slots), m_refresh(std::move(refresh)), m_capturedActionsDismissed(std::move(capturedActionsDismissed))
    {
    }

    void setHoldForExternalPopover(bool hold) { m_holdForExternalPopover = hold; }
    bool pointerHovering() const { return m_pointerHovering; }
    void setPointerHovering(bool hovering) { m_pointerHovering = hovering; }

    // After a refresh: arms the dismissal of each shown slot that times out, unless the pointer
    // is on the island.
    void arm(bool pointerHovering);
    // The pointer entered or left an island that does not expand.
    void pointerActivity(bool inside);

    // The captured actions go after delay.
    void scheduleCapturedActions(double delay);
    // The same for captured actions just shown, unless the pointer is on them or a popover holds them.
    void armCapturedActions(double delay);
    void cancelAll();
    // Empty a slot at once and cancel its dismissal, without a refresh; the captured actions tell
    // the application.
    void removeCapturedActions();
    void removeEmptyShelf();
    void removeToast();
    // A toast in place of the captured actions or another toast, then a refresh.
    void placeToast(IslandSlot<ToastState> toast);
    void dismissToastAfter(double delay);

private:
    void dismissCapturedActionsNow();
    void dismissEmptyShelfNow();
    void dismissToastNow();
    bool toastStaysUnderPointer() const;

    IslandSlots& m_slots;
    std::function<void()> m_refresh;
    std::function<void()> m_capturedActionsDismissed;
    platform::ClockTask m_capturedActions;
    platform::ClockTask m_emptyShelf;
    platform::ClockTask m_toast;
    bool m_holdForExternalPopover = false;
    bool m_pointerHovering = false;
};

} // namespace vq::island
