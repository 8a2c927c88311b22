#pragma once

#include "editor/EditorState.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QUuid>

#include <optional>

namespace vq::app {

// The editing layers (smart masks, notes, shape, watermark) of shelf items that were edited and
// closed, so that reopening an unchanged item brings them back. Only items still on the shelf
// and only sessions with a layer are kept, within a byte budget for their images (the
// watermark's logo included): over it, the entries of the items longest on the shelf go first,
// never the one just remembered, which stays even when it alone is larger. Never written to
// disk. Main thread.
class EditorSessionCache {
public:
    static constexpr qint64 kByteBudget = 32'000'000;

    // Keeps session for id at revision (the record's, 0 when it has none), or forgets id when the
    // session has no layer or id is not on the shelf. records: the shelf's items, newest first
    // (the store's order); the cache is pruned to them first.
    void remember(const QUuid& id, const editor::EditorSession& session, qint64 revision, const QList<QUuid>& records);
    // The session of id when it was remembered at the record's current revision (none = 0).
    std::optional<editor::EditorSession> sessionFor(const QUuid& id, std::optional<qint64> currentRevision) const;
    void prune(const QSet<QUuid>& liveIds);
    void forget(const QUuid& id);

    bool contains(const QUuid& id) const { return m_entries.contains(id); }
    qsizetype size() const { return m_entries.size(); }
    // What the kept images take, counted as bytes per row times height.
    qint64 bytes() const;

    static bool hasLayers(const editor::EditorSession& session);
    static qint64 imageBytes(const editor::EditorSession& session);

private:
    struct Entry {
        editor::EditorSession session;
        qint64 revision = 0;
    };
    QHash<QUuid, Entry> m_entries;
};

} // namespace vq::app
