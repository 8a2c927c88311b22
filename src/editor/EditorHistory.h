#pragma once

#include "editor/EditorState.h"

#include <QList>

namespace vq {

// One stack of whole editing states, oldest first, bounded by count and by the bytes of the
// source images it holds; never trimmed below one entry. Entries share images, not pixels.
class EditorHistoryStack {
public:
    static constexpr qsizetype kMaxEntries = 20;
    static constexpr qint64 kMaxBytes = 192'000'000;

    // Bytes per row x height of the entry's source.
    static qint64 byteCost(const EditorState& state);

    // A stack with a byte budget of its own (the comparison's panes keep less each).
    explicit EditorHistoryStack(qint64 maxBytes = kMaxBytes) : m_maxBytes(maxBytes) {}
    qint64 maxBytes() const { return m_maxBytes; }

    void push(EditorState state);
    EditorState takeNewest();
    void clear();

    bool isEmpty() const { return m_entries.isEmpty(); }
    qsizetype size() const { return m_entries.size(); }
    qint64 bytes() const { return m_bytes; }
    const QList<EditorState>& entries() const { return m_entries; }

private:
    QList<EditorState> m_entries;
    qint64 m_bytes = 0;
    qint64 m_maxBytes = kMaxBytes;
};

} // namespace vq
