#include "editor/EditorHistory.h"

namespace vq {

qint64 EditorHistoryStack::byteCost(const EditorState& state)
{
    return qint64(state.source.bytesPerLine()) * state.source.height();
}

void EditorHistoryStack::push(EditorState state)
{
    m_bytes += byteCost(state);
    m_entries.append(std::move(state));
    while (m_entries.size() >= 2 && (m_entries.size() > kMaxEntries || m_bytes > m_maxBytes)) {
        m_bytes -= byteCost(m_entries.first());
        m_entries.removeFirst();
    }
}

EditorState EditorHistoryStack::takeNewest()
{
    EditorState newest = m_entries.takeLast();
    m_bytes -= byteCost(newest);
    return newest;
}

void EditorHistoryStack::clear()
{
    m_entries.clear();
    m_bytes = 0;
}

} // namespace vq
