/*
 * Picks the one state the island shows from slots that are filled independently of each other. The
 * order of the checks in resolve is the priority, from a recording down to the inspector. Nothing
 * is cached, so a screen that comes or goes changes the next result.
 */
#include "island/IslandSlots.h"

#include "foundation/ScreenLookup.h"

namespace vq::island {

void IslandSlots::setBeckon(bool on, platform::ScreenRef screen)
{
    m_beckonOn = on;
    // Turning the beckon off also drops its screen, so no old reference stays behind.
    m_beckonScreen = on ? std::move(screen) : nullptr;
}

std::optional<std::pair<IslandState, platform::ScreenRef>> IslandSlots::resolve() const
{
    std::optional<std::pair<IslandState, platform::ScreenRef>> result;
    // The first success sticks and later calls return early. A slot whose screen does not resolve
    // is passed over, so a lower one can win.
    const auto tryState = [&result](const IslandState& state, const platform::ScreenRef& stored) {
        if (result) {
            return;
        }
        if (auto screen = foundation::resolveScreen(stored)) {
            result = std::make_pair(state, std::move(screen));
        }
    };
    if (m_recording)
        tryState(m_recording->state, m_recording->screen);
    if (m_recordingSetup)
        tryState(m_recordingSetup->state, m_recordingSetup->screen);
    if (m_countdown)
        tryState(m_countdown->state, m_countdown->screen);
    if (m_timedSetup)
        tryState(m_timedSetup->state, m_timedSetup->screen);
    if (m_scrolling)
        tryState(m_scrolling->state, m_scrolling->screen);
    if (m_beckonOn)
        tryState(BeckonState{}, m_beckonScreen);
    if (m_capturedActions)
        tryState(m_capturedActions->state, m_capturedActions->screen);
    if (m_emptyShelf)
        tryState(m_emptyShelf->state, m_emptyShelf->screen);
    if (m_toast)
        tryState(m_toast->state, m_toast->screen);
    if (m_inspector && !m_shelfExpanded && !m_inspector->state.isEmpty()) {
        tryState(m_inspector->state, m_inspector->screen);
    }
    return result;
}

} // namespace vq::island
