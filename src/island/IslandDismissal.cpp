/*
 * Keeps one timer per slot and empties the slot when that timer fires. arm runs after a refresh
 * and starts the timers that are not yet pending, while pointerActivity cancels or restarts them
 * as the pointer comes and goes. The timer callbacks read the shared hover and hold flags again
 * before they clear anything. The remove functions leave the refresh to their caller, as
 * placeToast shows.
 */
#include "island/IslandDismissal.h"

namespace vq::island {

namespace {

// Once the pointer has left what it held.
constexpr double kCapturedActionsAfterLeaving = 1.8;
constexpr double kEmptyShelfAfterLeaving = 1.2;
constexpr double kCopiedColorAfterLeaving = 1.5;

} // namespace

// Other kinds of toast time out even under the pointer.
bool IslandDismissal::toastStaysUnderPointer() const
{
    return m_slots.toast() && m_slots.toast()->state.kind.kind == IslandToastKind::copiedColor;
}

void IslandDismissal::arm(bool pointerHovering)
{
    m_pointerHovering = pointerHovering;
    if (pointerHovering) {
        return;
    }
    // A finished task keeps its id until the next cancel, so each slot is armed here only once.
    if (m_slots.capturedActions() && !m_holdForExternalPopover && !m_capturedActions.isPending()) {
        scheduleCapturedActions(kCapturedActionsAfterLeaving);
    }
    if (m_slots.emptyShelf() && !m_emptyShelf.isPending()) {
        m_emptyShelf.after(kEmptyShelfAfterLeaving, [this] { dismissEmptyShelfNow(); });
    }
    // Other toasts get their timer from dismissToastAfter alone.
    if (toastStaysUnderPointer() && !m_toast.isPending()) {
        m_toast.after(kCopiedColorAfterLeaving, [this] { dismissToastNow(); });
    }
}

void IslandDismissal::pointerActivity(bool inside)
{
    m_pointerHovering = inside;
    // The first filled slot takes the event: with captured actions shown, the timers of the shelf
    // and the toast are not touched. Unlike arm, leaving sets the timer without asking whether one
    // is pending.
    if (m_slots.capturedActions()) {
        if (inside) {
            m_capturedActions.cancel();
        } else if (!m_holdForExternalPopover) {
            scheduleCapturedActions(kCapturedActionsAfterLeaving);
        }
    } else if (m_slots.emptyShelf()) {
        if (inside) {
            m_emptyShelf.cancel();
        } else {
            m_emptyShelf.after(kEmptyShelfAfterLeaving, [this] { dismissEmptyShelfNow(); });
        }
    } else if (toastStaysUnderPointer()) {
        if (inside) {
            m_toast.cancel();
        } else {
            m_toast.after(kCopiedColorAfterLeaving, [this] { dismissToastNow(); });
        }
    }
}

void IslandDismissal::scheduleCapturedActions(double delay)
{
    m_capturedActions.after(delay, [this] { dismissCapturedActionsNow(); });
}

void IslandDismissal::armCapturedActions(double delay)
{
    // Reads the stored hover flag, so it must be current before this call.
    if (!m_pointerHovering && !m_holdForExternalPopover) {
        scheduleCapturedActions(delay);
    }
}

void IslandDismissal::cancelAll()
{
    m_emptyShelf.cancel();
    m_capturedActions.cancel();
    m_toast.cancel();
}

void IslandDismissal::removeCapturedActions()
{
    m_capturedActions.cancel();
    // The application is told only if there was a state to clear, so a call on an empty slot
    // reports nothing.
    if (m_slots.capturedActions()) {
        m_slots.setCapturedActions(std::nullopt);
        m_capturedActionsDismissed();
    }
}

void IslandDismissal::removeEmptyShelf()
{
    m_emptyShelf.cancel();
    m_slots.setEmptyShelf(std::nullopt);
}

void IslandDismissal::removeToast()
{
    m_toast.cancel();
    m_slots.setToast(std::nullopt);
}

void IslandDismissal::placeToast(IslandSlot<ToastState> toast)
{
    // The old toast's timer goes first, or it could clear the new toast early. The new one gets no
    // timer here.
    m_toast.cancel();
    removeCapturedActions();
    m_slots.setToast(std::move(toast));
    m_refresh();
}

void IslandDismissal::dismissToastAfter(double delay)
{
    m_toast.after(delay, [this] { dismissToastNow(); });
}

void IslandDismissal::dismissCapturedActionsNow()
{
    // setHoldForExternalPopover changes only the flag and cancels no timer, so this check is what
    // keeps the actions when a popover opens during the delay.
    if (m_pointerHovering || m_holdForExternalPopover) {
        return;
    }
    m_capturedActions.done();
    m_slots.setCapturedActions(std::nullopt);
    // The slot is already empty here, so both callbacks see the state after the dismissal.
    m_capturedActionsDismissed();
    m_refresh();
}

void IslandDismissal::dismissEmptyShelfNow()
{
    if (m_pointerHovering) {
        return;
    }
    m_emptyShelf.done();
    m_slots.setEmptyShelf(std::nullopt);
    m_refresh();
}

void IslandDismissal::dismissToastNow()
{
    if (toastStaysUnderPointer() && m_pointerHovering) {
        return;
    }
    m_toast.done();
    m_slots.setToast(std::nullopt);
    m_refresh();
}

} // namespace vq::island
