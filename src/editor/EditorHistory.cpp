#include "editor/EditorHistory.h"

#include "editor/EditorLog.h"
#include "editor/ImageMemory.h"
#include "foundation/PirkError.h"

#include <QPainter>

#include <algorithm>
#include <cstring>

namespace vq::editor {

namespace {

// A patch over more than this share of the image saves too little to be worth rebuilding.
constexpr double kLargestCoveredShare = 0.5;

} // namespace

qint64 EditorHistoryStack::byteCost(const EditorState& state)
{
    return qint64(state.source.bytesPerLine()) * state.source.height();
}

qint64 EditorHistoryStack::costOf(const EditorState& state, const std::optional<Covered>& covered)
{
    return covered ? qint64(covered->pixels.bytesPerLine()) * covered->pixels.height() : byteCost(state);
}

void EditorHistoryStack::push(EditorState state)
{
    append(std::move(state), std::nullopt);
}

void EditorHistoryStack::pushCovered(EditorState state, const QImage& newer, const QList<QRect>& changedWithin)
{
    const QImage& own = state.source;
    if (own.cacheKey() == newer.cacheKey()) {
        append(std::move(state), std::nullopt); // shared: costs nothing whole
        return;
    }
    QRect rect;
    if (changedWithin.isEmpty()) {
        rect = differingRect(own, newer);
    } else {
        for (const QRect& area : changedWithin) {
            rect |= differingRect(own, newer, area);
        }
    }
    const double share = own.isNull() ? 1 : double(rect.width()) * rect.height() / (double(own.width()) * own.height());
    if (own.isNull() || newer.isNull() || own.size() != newer.size() || own.format() != newer.format()
        || share > kLargestCoveredShare) {
        append(std::move(state), std::nullopt);
        return;
    }
    // (copy() of an empty rectangle would copy the whole image.)
    Covered covered{rect, rect.isEmpty() ? QImage() : own.copy(rect), newer.cacheKey(), own.cacheKey()};
    if (!rect.isEmpty() && covered.pixels.isNull()) {
        append(std::move(state), std::nullopt); // no memory for the patch: kept whole
        return;
    }
    state.source = QImage();
    append(std::move(state), std::move(covered));
}

void EditorHistoryStack::append(EditorState state, std::optional<Covered> covered)
{
    m_bytes += costOf(state, covered);
    m_entries.append(std::move(state));
    m_covered.append(std::move(covered));
    while (m_entries.size() >= 2 && (m_entries.size() > kMaxEntries || m_bytes > m_maxBytes)) {
        m_bytes -= costOf(m_entries.first(), m_covered.first());
        m_entries.removeFirst();
        m_covered.removeFirst();
    }
}

EditorState EditorHistoryStack::newest(const QImage& newerSource) const
{
    EditorState state = m_entries.last();
    const std::optional<Covered>& covered = m_covered.last();
    if (!covered) {
        return state;
    }
    if (newerSource.cacheKey() != covered->newerKey) {
        // Every change of the live source goes through the history; a patch laid on another
        // source would bring back more than the step changed.
        qCWarning(lcEditor) << "an undo step's patch is laid on a source it was not cut from";
    }
    QImage rebuilt;
    if (newerSource.format() == QImage::Format_RGBA8888_Premultiplied) {
        // In the memory of a bitmap that went, as an edit's: fresh pages cost more than the copy.
        try {
            rebuilt = BitmapRecycling::copyOf(newerSource);
        } catch (const foundation::PirkError&) {
        }
    } else {
        rebuilt = newerSource.copy();
    }
    if (rebuilt.isNull()) {
        return {}; // no memory: the caller reports it as a failed render
    }
    QPainter painter(&rebuilt);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(covered->rect.topLeft(), covered->pixels);
    painter.end();
    state.source = rebuilt;
    return state;
}

void EditorHistoryStack::dropNewest(const EditorState& rebuilt)
{
    const std::optional<Covered> dropped = m_covered.last();
    takeNewest();
    // The next entry's patch goes back into the rebuilt source now.
    if (dropped && !m_covered.isEmpty() && m_covered.last() && m_covered.last()->newerKey == dropped->ownKey) {
        m_covered.last()->newerKey = rebuilt.source.cacheKey();
    }
}

EditorState EditorHistoryStack::takeNewest()
{
    m_bytes -= costOf(m_entries.last(), m_covered.last());
    m_covered.removeLast();
    return m_entries.takeLast();
}

void EditorHistoryStack::clear()
{
    m_entries.clear();
    m_covered.clear();
    m_bytes = 0;
}

qsizetype EditorHistoryStack::coveredCount() const
{
    return std::count_if(m_covered.begin(), m_covered.end(), [](const auto& c) { return c.has_value(); });
}

QRect differingRect(const QImage& a, const QImage& b, const QRect& within)
{
    if (a.size() != b.size() || a.format() != b.format() || a.depth() != 32) {
        return QRect(QPoint(0, 0), a.size().expandedTo(b.size()));
    }
    if (a.cacheKey() == b.cacheKey()) {
        return {};
    }
    // Scanning a whole 5K image costs more than the edit that changed a corner of it.
    const QRect area = within.isEmpty() ? a.rect() : (within & a.rect());
    if (area.isEmpty()) {
        return {};
    }
    const size_t rowBytes = size_t(area.width()) * 4;
    const auto rowStart = [&](const QImage& image, int y) { return image.constScanLine(y) + size_t(area.left()) * 4; };
    const auto rowsDiffer = [&](int y) { return std::memcmp(rowStart(a, y), rowStart(b, y), rowBytes) != 0; };
    int top = area.top();
    while (top <= area.bottom() && !rowsDiffer(top)) {
        ++top;
    }
    if (top > area.bottom()) {
        return {};
    }
    int bottom = area.bottom();
    while (bottom > top && !rowsDiffer(bottom)) {
        --bottom;
    }
    int left = area.right() + 1;
    int right = area.left() - 1;
    for (int y = top; y <= bottom; ++y) {
        const auto* pa = reinterpret_cast<const quint32*>(a.constScanLine(y));
        const auto* pb = reinterpret_cast<const quint32*>(b.constScanLine(y));
        int x = area.left();
        while (x < left && pa[x] == pb[x]) {
            ++x;
        }
        left = std::min(left, x);
        int r = area.right();
        while (r > right && pa[r] == pb[r]) {
            --r;
        }
        right = std::max(right, r);
    }
    if (right < left) {
        return {}; // rows differ only in their padding
    }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace vq::editor
