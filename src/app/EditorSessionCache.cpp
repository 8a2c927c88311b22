/*
 * Holds closed editing sessions keyed by shelf item, each with the revision it belongs to.
 * remember prunes to the live items, stores or drops the session, then evicts until the images fit
 * the budget; sessionFor gives a copy back only while the revision still matches. Sizes are
 * recounted from the sessions on each call, so no running total needs upkeep.
 */
#include "app/EditorSessionCache.h"

#include <algorithm>

namespace vq::app {

namespace {

qint64 bytesOf(const QImage& image)
{
    // Row padding counts: an RGB888 image 101 pixels wide and 10 high takes 304 bytes per row, so
    // 3040, not 3030.
    return image.isNull() ? 0 : qint64(image.bytesPerLine()) * image.height();
}

} // namespace

bool EditorSessionCache::hasLayers(const editor::EditorSession& session)
{
    const editor::EditorState& state = session.state;
    return !state.smartRects.isEmpty() || !state.notes.isEmpty() || state.shapePresentation.has_value()
        || state.watermark.has_value();
}

qint64 EditorSessionCache::imageBytes(const editor::EditorSession& session)
{
    // Images shared between the parts of a session count once.
    QSet<qint64> seen;
    qint64 total = 0;
    const auto add = [&](const QImage& image) {
        // Implicitly shared copies have the same cacheKey; separate images with equal pixels do
        // not and both count.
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
    if (session.state.watermark) {
        add(session.state.watermark->content.logo);
    }
    return total;
}

void EditorSessionCache::remember(const QUuid& id, const editor::EditorSession& session, qint64 revision,
                                  const QList<QUuid>& records)
{
    const QSet<QUuid> live(records.cbegin(), records.cend());
    prune(live);
    if (!hasLayers(session) || !live.contains(id)) {
        m_entries.remove(id);
        return;
    }
    m_entries.insert(id, Entry{session, revision});
    // The items longest on the shelf first out, never the one just remembered.
    while (bytes() > kByteBudget) {
        // Walks records backwards, from the oldest. Three sessions of 12,000,000 bytes make
        // 36,000,000, so one goes and 24,000,000 remain.
        const auto oldest = std::find_if(records.crbegin(), records.crend(), [&](const QUuid& record) {
            return record != id && m_entries.contains(record);
        });
        if (oldest == records.crend()) {
            break;
        }
        m_entries.remove(*oldest);
    }
}

std::optional<editor::EditorSession> EditorSessionCache::sessionFor(const QUuid& id,
                                                                    std::optional<qint64> currentRevision) const
{
    const auto it = m_entries.constFind(id);
    // A record without a revision compares as 0, matching what remember is given for it.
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

} // namespace vq::app
