#include "app/EditorSessionCache.h"

namespace vq {

namespace {

qint64 bytesOf(const QImage& image)
{
    return image.isNull() ? 0 : qint64(image.bytesPerLine()) * image.height();
}

} // namespace

bool EditorSessionCache::hasLayers(const EditorSession& session)
{
    const EditorState& state = session.state;
    return !state.smartRects.isEmpty() || !state.notes.isEmpty() || state.shapePresentation.has_value()
        || state.watermark.has_value();
}

qint64 EditorSessionCache::imageBytes(const EditorSession& session)
{
    // Images shared between the parts of a session count once.
    QSet<qint64> seen;
    qint64 total = 0;
    const auto add = [&](const QImage& image) {
        if (!image.isNull() && !seen.contains(image.cacheKey())) {
            seen.insert(image.cacheKey());
            total += bytesOf(image);
        }
    };
    add(session.original);
    add(session.state.source);
    if (session.state.shapePresentation) {
        add(session.state.shapePresentation->base);
    }
    return total;
}

void EditorSessionCache::remember(const QUuid& id, const EditorSession& session, qint64 revision,
                                  const QSet<QUuid>& liveIds)
{
    prune(liveIds);
    if (!hasLayers(session) || !liveIds.contains(id)) {
        m_entries.remove(id);
        return;
    }
    m_entries.insert(id, Entry{session, revision, ++m_nextOrder});
    // Oldest first out, never the entry just remembered.
    while (bytes() > kByteBudget && m_entries.size() > 1) {
        auto oldest = m_entries.end();
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (it.key() != id && (oldest == m_entries.end() || it->order < oldest->order)) {
                oldest = it;
            }
        }
        m_entries.erase(oldest);
    }
}

std::optional<EditorSession> EditorSessionCache::sessionFor(const QUuid& id, std::optional<qint64> currentRevision) const
{
    const auto it = m_entries.constFind(id);
    if (it == m_entries.cend() || it->revision != currentRevision.value_or(0)) {
        return std::nullopt;
    }
    return it->session;
}

void EditorSessionCache::prune(const QSet<QUuid>& liveIds)
{
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        it = liveIds.contains(it.key()) ? std::next(it) : m_entries.erase(it);
    }
}

void EditorSessionCache::forget(const QUuid& id)
{
    m_entries.remove(id);
}

qint64 EditorSessionCache::bytes() const
{
    qint64 total = 0;
    for (const Entry& entry : m_entries) {
        total += imageBytes(entry.session);
    }
    return total;
}

} // namespace vq
