#pragma once

#include "island/IslandSlots.h"
#include "island/IslandState.h"
#include "platform/ClockTask.h"
#include "platform/ScreenInfo.h"

#include <functional>
#include <optional>

namespace vq::island {

class IslandView;

// The inspector's slot as the colour sampler and the ruler feed it: the colours and the
// measurement it keeps, the selected colour, and the "copied" mark, which goes after 1.3 s. A
// change that shows or moves the panel goes to the owner (changed, cleared); one that only alters
// what the shown inspector reads is drawn in place. Main thread.
class IslandInspectorFeed {
public:
    struct Owner {
        // The inspector was set anew; wasShowing: it was the panel's state before.
        std::function<void(bool wasShowing)> changed;
        // Colours or the measurement went; emptied: nothing is left and the slot is gone.
        std::function<void(bool emptied)> cleared;
        // Whether the panel resolves to the inspector now.
        std::function<bool()> showing;
    };

    IslandInspectorFeed(IslandSlots& slots, IslandView& view, Owner owner);

    void showColor(const inspection::SampleColor& color, std::optional<inspection::ColorCopyFormat> format,
                   const platform::ScreenRef& screen);
    void showMeasurement(std::optional<IslandInspectorCopyTarget> copied, const platform::ScreenRef& screen,
                         double widthPx, double heightPx, double diagonalPx, double scale);
    void setCopied(std::optional<IslandInspectorCopyTarget> target);
    void selectColor(int index);
    void clearColor();
    void clearMeasurement();

private:
    void set(IslandInspectorData data, const platform::ScreenRef& screen);
    void scheduleCopiedReset(std::optional<IslandInspectorCopyTarget> target);
    void redrawInPlace();
    void afterCleared(IslandInspectorData data);

    IslandSlots& m_slots;
    IslandView& m_view;
    Owner m_owner;
    platform::ClockTask m_copiedReset;
};

} // namespace vq::island
