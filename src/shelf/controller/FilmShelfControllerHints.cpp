/*
 * Records each reported use of a handle hint in the preferences, then reads the counts back to
 * decide whether the action hint is retired. The verdict goes to the view before the early
 * returns, so later hints are suppressed even when the one on screen stays.
 */
#include "shelf/controller/FilmShelfController.h"

#include "platform/Preferences.h"
#include "shelf/views/FilmShelfView.h"
#include "shelf/views/ShelfHandle.h"

namespace vq::shelf {

QMap<QString, int> FilmShelfController::loadHintUsage() const
{
    return shelf::loadHintUsage(m_preferences);
}

bool FilmShelfController::isHandleHintRetired() const
{
    return shelf::isHandleHintRetired(loadHintUsage());
}

void FilmShelfController::noteHintUsage(HandleHintUse use)
{
    shelf::noteHintUsage(m_preferences, use);
    const bool retired = isHandleHintRetired();
    m_view->suppressHandleActionHint = retired;
    if (!retired || !m_view->hintedHandle()) {
        return;
    }
    // The selection bar keeps its hints: they explain its zones, not a hidden gesture.
    const HandleState& handle = m_view->handle()->state();
    if (handle.expanded && (handle.selectMode || handle.comparisonCount > 0)) {
        return;
    }
    m_view->dismissActionHint();
}

} // namespace vq::shelf
