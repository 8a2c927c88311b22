/*
 * Turns each colour sample, measurement or clearing into a new value of the inspector's slot. The
 * show methods copy the stored data, change their own part and hand it to set, which picks the
 * screen, writes the slot, restarts the timer of the copied mark and then reports to the owner.
 * setCopied, selectColor and the timer write the slot too, but redraw the view directly without
 * telling the owner. The clear methods end in afterCleared, which either drops the slot or writes
 * back what is left.
 */
#include "island/IslandInspectorFeed.h"

#include "foundation/ScreenLookup.h"
#include "island/IslandView.h"
#include "platform/Screens.h"
#include "platform/Services.h"

namespace vq::island {

IslandInspectorFeed::IslandInspectorFeed(IslandSlots& slots, IslandView& view, Owner owner)
    : m_slots(slots), m_view(view), m_owner(std::move(owner))
{
}

void IslandInspectorFeed::set(IslandInspectorData data, const platform::ScreenRef& screen)
{
    // Asked before the slot is written, because the write can itself make the panel resolve to the
    // inspector.
    const bool wasShowing = m_owner.showing();
    const auto& current = m_slots.inspector();
    // A new reading stays on the screen the inspector is on; a first one goes under the pointer.
    platform::ScreenRef target = screen ? screen : (current && current->screen ? current->screen : nullptr);
    if (!target) {
        target = foundation::screenContaining(platform::service<platform::Screens>().mouseLocation());
    }
    m_slots.setInspector(IslandSlot<IslandInspectorData>{std::move(data), target});
    // Read back from the slot, since data was moved from in the line above.
    scheduleCopiedReset(m_slots.inspector()->state.copied);
    m_owner.changed(wasShowing);
}

void IslandInspectorFeed::showColor(const inspection::SampleColor& color,
                                    std::optional<inspection::ColorCopyFormat> format,
                                    const platform::ScreenRef& screen)
{
    IslandInspectorData data = m_slots.inspector() ? m_slots.inspector()->state : IslandInspectorData{};
    data.insertColor(color);
    data.copied = format ? std::optional(colorTarget(*format)) : std::nullopt;
    set(std::move(data), screen);
}

void IslandInspectorFeed::showMeasurement(std::optional<IslandInspectorCopyTarget> copied,
                                          const platform::ScreenRef& screen, double widthPx, double heightPx,
                                          double diagonalPx, double scale)
{
    IslandInspectorData data = m_slots.inspector() ? m_slots.inspector()->state : IslandInspectorData{};
    data.measurement = IslandMeasurement{widthPx, heightPx, diagonalPx, scale};
    data.copied = copied;
    set(std::move(data), screen);
}

void IslandInspectorFeed::scheduleCopiedReset(std::optional<IslandInspectorCopyTarget> target)
{
    // Cancelled even when no new mark follows: a mark set 1 s after another would otherwise lose
    // its place 0.3 s later, to the older timer.
    m_copiedReset.cancel();
    if (!target) {
        return;
    }
    m_copiedReset.after(1.3, [this] {
        m_copiedReset.done();
        // The slot is fetched anew when the timer fires, as it may have been cleared or replaced
        // in the meantime.
        if (auto slot = m_slots.inspector()) {
            slot->state.copied.reset();
            m_slots.setInspector(std::move(slot));
        }
        redrawInPlace();
    });
}

void IslandInspectorFeed::setCopied(std::optional<IslandInspectorCopyTarget> target)
{
    auto slot = m_slots.inspector();
    if (!slot) {
        return;
    }
    slot->state.copied = target;
    m_slots.setInspector(std::move(slot));
    scheduleCopiedReset(target);
    redrawInPlace();
}

void IslandInspectorFeed::redrawInPlace()
{
    // Both the slots and the view must be at the inspector. If something else is shown, the slot
    // keeps the change and the view is left alone.
    const auto target = m_slots.resolve();
    if (target && std::holds_alternative<IslandInspectorData>(target->first)
        && std::holds_alternative<IslandInspectorData>(m_view.state())) {
        m_view.setState(target->first);
        m_view.update();
    }
}

void IslandInspectorFeed::selectColor(int index)
{
    auto slot = m_slots.inspector();
    if (!slot) {
        return;
    }
    IslandInspectorData& data = slot->state;
    // An index out of range keeps the present selection, yet the mark still goes and the view is
    // redrawn.
    if (index >= 0 && index < data.colors.size()) {
        data.selectedIndex = index;
    }
    data.copied.reset();
    m_slots.setInspector(std::move(slot));
    m_copiedReset.cancel();
    redrawInPlace();
}

// The inspector goes when neither colours nor a measurement are left.
void IslandInspectorFeed::afterCleared(IslandInspectorData data)
{
    const bool emptied = data.colors.isEmpty() && !data.measurement;
    if (emptied) {
        m_slots.setInspector(std::nullopt);
    } else {
        // Both callers return early without a slot, so it can be dereferenced here.
        const platform::ScreenRef screen = m_slots.inspector()->screen;
        m_slots.setInspector(IslandSlot<IslandInspectorData>{std::move(data), screen});
    }
    m_owner.cleared(emptied);
}

void IslandInspectorFeed::clearColor()
{
    if (!m_slots.inspector()) {
        return;
    }
    IslandInspectorData data = m_slots.inspector()->state;
    data.colors.clear();
    data.selectedIndex = 0;
    // A mark on a size belongs to the measurement, which stays, so it survives the clearing of the
    // colours.
    if (data.copied && !isSizeTarget(*data.copied)) {
        data.copied.reset();
    }
    afterCleared(std::move(data));
}

void IslandInspectorFeed::clearMeasurement()
{
    if (!m_slots.inspector()) {
        return;
    }
    IslandInspectorData data = m_slots.inspector()->state;
    data.measurement.reset();
    // The mirror of clearColor: a mark on a colour outlives the measurement.
    if (data.copied && isSizeTarget(*data.copied)) {
        data.copied.reset();
    }
    afterCleared(std::move(data));
}

} // namespace vq::island
