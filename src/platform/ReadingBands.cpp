#include "platform/ReadingBands.h"

#include <algorithm>
#include <numeric>

namespace vq::platform {

namespace {

// Lines whose vertical extents overlap or touch, merged: a cut can only fall between rows.
struct Row {
    int top;
    int bottom;
    qsizetype lines;
};

QList<Row> rowsOf(QList<QRect> lines)
{
    std::sort(lines.begin(), lines.end(), [](const QRect& a, const QRect& b) { return a.top() < b.top(); });
    QList<Row> rows;
    for (const QRect& line : lines) {
        if (!rows.isEmpty() && line.top() <= rows.back().bottom + 1) {
            rows.back().bottom = std::max(rows.back().bottom, line.bottom());
            ++rows.back().lines;
        } else {
            rows.append({line.top(), line.bottom(), 1});
        }
    }
    return rows;
}

} // namespace

QList<QRect> readingBands(const QList<QRect>& lines, const QRect& page, int bandCount)
{
    QList<QRect> valid;
    for (const QRect& line : lines) {
        const QRect inside = line.intersected(page);
        if (!inside.isEmpty()) {
            valid.append(inside);
        }
    }
    const QList<Row> rows = rowsOf(valid);
    const qsizetype count = std::min<qsizetype>(std::max(bandCount, 1), rows.size());
    if (count < 2) {
        return {page};
    }
    // Row r goes to band floor(lines before it x count / all lines): bands of about equal work
    // whose rows follow each other.
    const qsizetype total = valid.size();
    QList<QRect> bands;
    int top = page.top();
    qsizetype before = 0;
    qsizetype band = 0;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const qsizetype rowBand = before * count / total;
        if (rowBand != band) {
            // Half way through the gap above this row.
            const int cut = (rows[r - 1].bottom + rows[r].top) / 2;
            bands.append(QRect(QPoint(page.left(), top), QPoint(page.right(), cut)));
            top = cut + 1;
            band = rowBand;
        }
        before += rows[r].lines;
    }
    bands.append(QRect(QPoint(page.left(), top), page.bottomRight()));
    return bands;
}

QList<qsizetype> columnReadingOrder(const QList<QRectF>& lines, const QList<QRect>& blocks)
{
    // column[b]: the first block (in the layout's order) of block b's column.
    QList<qsizetype> column(blocks.size());
    std::iota(column.begin(), column.end(), 0);
    const auto root = [&](qsizetype b) {
        while (column[b] != b) {
            b = column[b];
        }
        return b;
    };
    for (qsizetype a = 0; a < blocks.size(); ++a) {
        for (qsizetype b = a + 1; b < blocks.size(); ++b) {
            const bool overlap = blocks[a].left() <= blocks[b].right() && blocks[b].left() <= blocks[a].right();
            const qsizetype ra = root(a);
            const qsizetype rb = root(b);
            if (overlap && ra != rb) {
                column[std::max(ra, rb)] = std::min(ra, rb);
            }
        }
    }
    QList<qsizetype> columnOf(lines.size(), 0);
    qsizetype previous = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QPointF centre = lines[i].center();
        const auto found = std::find_if(blocks.begin(), blocks.end(),
                                        [&](const QRect& block) { return QRectF(block).contains(centre); });
        previous = found != blocks.end() ? root(found - blocks.begin()) : previous;
        columnOf[i] = previous;
    }
    QList<qsizetype> order(lines.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return columnOf[a] < columnOf[b]; });
    return order;
}

} // namespace vq::platform
