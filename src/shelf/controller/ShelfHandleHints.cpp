/*
 * Passes the gesture counts in the preferences on to the view's hints, loading them anew for each
 * question, so that no copy here can go stale.
 */
#include "shelf/controller/ShelfHandleHints.h"

#include "shelf/views/FilmShelfView.h"
#include "shelf/views/ShelfHandle.h"

namespace vq::shelf {

ShelfHandleHints::ShelfHandleHints(FilmShelfView& view, platform::Preferences& preferences)
    : m_view(view), m_preferences(preferences)
{
}

QMap<QString, int> ShelfHandleHints::usage() const
{
    return loadHintUsage(m_preferences);
}

bool ShelfHandleHints::isRetired() const
{
    return isHandleHintRetired(usage());
}

void ShelfHandleHints::refresh()
{
    m_view.setHandleActionHintSuppressed(isRetired());
}

void ShelfHandleHints::note(HandleHintUse use)
{
    // Counted before the check, so the use that completes the counts retires the hints within this
    // same call.
    noteHintUsage(m_preferences, use);
    const bool retired = isRetired();
    m_view.setHandleActionHintSuppressed(retired);
    if (!retired || !m_view.hintedHandle()) {
        return;
    }
    // The selection bar keeps its hints: they explain its zones, not a hidden gesture.
    const HandleState& handle = m_view.handle()->state();
    if (handle.expanded && (handle.selectMode || handle.comparisonCount > 0)) {
        return;
    }
    m_view.dismissActionHint();
}

} // namespace vq::shelf
