#pragma once

#include "editor/EditorState.h"

#include <QList>
#include <QRect>

#include <optional>

namespace vq::editor {

// One stack of whole editing states, oldest first, bounded by count and by the bytes of the
// source images it holds; never trimmed below one entry. Entries share images, not pixels.
//
// An entry may keep only the pixels a step covered (pushCovered): its source is then the next
// newer entry's source (or, for the newest, the live one) with those pixels put back, so a
// step on a large image keeps a small patch instead of a second whole image.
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
    // Pushes state, whose source newer replaces, keeping of its source only the pixels where
    // the two differ (the whole entry when they differ in size or format, or over most of it).
    // changedWithin, when not empty, is where the caller changed pixels (none outside these
    // areas): only they are compared, not the whole image.
    void pushCovered(EditorState state, const QImage& newer, const QList<QRect>& changedWithin = {});
    // The newest entry whole; a covered entry's source is rebuilt over newerSource, the source
    // that replaced it (the live one). Does not change the stack.
    EditorState newest(const QImage& newerSource) const;
    // Removes the newest entry; rebuilt is what newest() gave for it, whose source the next
    // entry now refers to.
    void dropNewest(const EditorState& rebuilt);
    // The newest entry as stored (for a covered entry, without its source).
    EditorState takeNewest();
    void clear();

    bool isEmpty() const { return m_entries.isEmpty(); }
    qsizetype size() const { return m_entries.size(); }
    qint64 bytes() const { return m_bytes; }
    const QList<EditorState>& entries() const { return m_entries; }
    // How many entries keep only their covered pixels (tests and benchmarks).
    qsizetype coveredCount() const;

private:
    struct Covered {
        QRect rect;
        QImage pixels; // the entry's own pixels there
        qint64 newerKey; // the source they go back into
        qint64 ownKey; // the source they were cut from, as later entries know it
    };
    void append(EditorState state, std::optional<Covered> covered);
    static qint64 costOf(const EditorState& state, const std::optional<Covered>& covered);

    QList<EditorState> m_entries;
    QList<std::optional<Covered>> m_covered; // beside m_entries
    qint64 m_bytes = 0;
    qint64 m_maxBytes = kMaxBytes;
};

// The smallest rectangle outside which a and b hold the same pixels; empty when they are equal,
// the whole image when they differ in size or format. With within (not empty), the two are known
// to be equal outside it, and only its pixels are compared.
QRect differingRect(const QImage& a, const QImage& b, const QRect& within = QRect());

} // namespace vq::editor
