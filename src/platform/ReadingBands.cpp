/*
 * Splits a page into areas that can be read apart from each other, then helps to order and check
 * that reading. readingAreas takes the columns from pageColumns, gives each line to the column
 * holding its centre and has readingBands cut each column as if it were a page of its own.
 * heaviestFirst ranks finished areas by lineWork, and splitsALine compares the lines read with
 * those of the layout. No state is kept between calls.
 */
#include "platform/ReadingBands.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>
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
    // Sorted by top, a line can only join the last row or start a new one, so one pass is enough.
    std::sort(lines.begin(), lines.end(), [](const QRect& a, const QRect& b) { return a.top() < b.top(); });
    QList<Row> rows;
    for (const QRect& line : lines) {
        // Bottoms are inclusive: with a row ending at 19, a line starting at 20 joins it, while
        // one starting at 21 leaves pixel 20 free for a cut.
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
    // Without usable lines the count is 0, so the page is returned before total could be a zero
    // divisor.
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
        // Rows of 1, 5 and 1 lines with count 3 get 0 * 3 / 7 = 0, 1 * 3 / 7 = 0 and 6 * 3 / 7 =
        // 2: a heavy row can skip a number, so fewer bands than count may come out.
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

QList<QRect> pageColumns(const QList<QRect>& blocks, const QRect& page)
{
    // first[b]: the first block (in the layout's order) of block b's column.
    QList<qsizetype> first(blocks.size());
    std::iota(first.begin(), first.end(), 0);
    const auto root = [&](qsizetype b) {
        while (first[b] != b) {
            b = first[b];
        }
        return b;
    };
    for (qsizetype a = 0; a < blocks.size(); ++a) {
        for (qsizetype b = a + 1; b < blocks.size(); ++b) {
            const qsizetype ra = root(a);
            const qsizetype rb = root(b);
            if (ra != rb && blocks[a].left() <= blocks[b].right() && blocks[b].left() <= blocks[a].right()) {
                // The smaller index stays the root, so a column is known by its first block even
                // when a later one bridges two columns, as 40..110 joins 0..50 and 100..150.
                first[std::max(ra, rb)] = std::min(ra, rb);
            }
        }
    }
    // Each column's horizontal extent, by its first block; the extents do not overlap.
    std::map<qsizetype, std::pair<int, int>> extents;
    for (qsizetype b = 0; b < blocks.size(); ++b) {
        const auto [it, added] = extents.try_emplace(root(b), blocks[b].left(), blocks[b].right());
        it->second = {std::min(it->second.first, blocks[b].left()), std::max(it->second.second, blocks[b].right())};
    }
    if (extents.size() < 2) {
        return {page};
    }
    std::vector<std::pair<int, int>> across;
    for (const auto& [firstBlock, extent] : extents) {
        across.push_back(extent);
    }
    // Sorted from left to right to find neighbours; the loop below still follows the map, whose
    // keys keep the order of the first blocks.
    std::sort(across.begin(), across.end());
    QList<QRect> columns;
    for (const auto& [firstBlock, extent] : extents) {
        const auto at = std::find(across.begin(), across.end(), extent) - across.begin();
        // Extents 0..99 and 120..219 meet at (99 + 120) / 2 = 109: the left column ends there and
        // the right one starts at 110.
        const int left = at == 0 ? page.left() : (across[at - 1].second + extent.first) / 2 + 1;
        const int right =
            at + 1 == qsizetype(across.size()) ? page.right() : (extent.second + across[at + 1].first) / 2;
        columns.append(QRect(QPoint(left, page.top()), QPoint(right, page.bottom())));
    }
    return columns;
}

QList<QRect> readingAreas(const QList<QRect>& blocks, const QList<QRect>& lines, const QRect& page, int areaCount)
{
    const QList<QRect> columns = pageColumns(blocks, page);
    QList<QList<QRect>> linesOf(columns.size());
    for (const QRect& line : lines) {
        const int x = line.center().x();
        for (qsizetype c = 0; c < columns.size(); ++c) {
            if (x >= columns[c].left() && x <= columns[c].right()) {
                linesOf[c].append(line);
                break;
            }
        }
    }
    const qsizetype total = std::max<qsizetype>(lines.size(), 1);
    QList<QRect> areas;
    for (qsizetype c = 0; c < columns.size(); ++c) {
        // Of 4 areas, columns with 20 and 10 of 30 lines get 2.67 and 1.33, rounded to 3 and 1.
        // Each column rounds alone, so the sum can miss areaCount: 5 areas over three equal
        // columns give 6.
        const int share = std::max(1, int(std::lround(double(areaCount) * double(linesOf[c].size()) / double(total))));
        areas += readingBands(linesOf[c], columns[c], share);
    }
    return areas;
}

double lineWork(const QRect& line)
{
    // A line of 600 x 20 weighs 30, one of 200 x 50 only 4.
    return std::max(1.0, double(line.width()) / double(std::max(line.height(), 1)));
}

QList<qsizetype> heaviestFirst(const QList<QRect>& areas, const QList<QRect>& lines)
{
    QList<double> work(areas.size(), 0.0);
    for (const QRect& line : lines) {
        for (qsizetype a = 0; a < areas.size(); ++a) {
            if (areas[a].contains(line.center())) {
                work[a] += lineWork(line);
                break;
            }
        }
    }
    QList<qsizetype> order(areas.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return work[a] > work[b]; });
    return order;
}

bool splitsALine(const QList<QRect>& pageLines, const QList<QRectF>& readLines)
{
    for (const QRect& line : pageLines) {
        int within = 0;
        for (const QRectF& read : readLines) {
            const double y = read.center().y();
            // bottom() is the last pixel row, so bottom() + 1 is the line's lower edge for a
            // fractional centre.
            if (y >= line.top() && y <= line.bottom() + 1 && ++within > 1) {
                return true;
            }
        }
    }
    return false;
}

} // namespace vq::platform
