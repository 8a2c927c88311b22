#pragma once

#include <QList>
#include <QRect>
#include <QRectF>

namespace vq::platform {

// Full-width bands of a page that can be read at once, each on its own, without cutting a line
// of text: cuts fall half way between rows of lines, where no line of any column reaches. Lines
// that overlap vertically (of one row, or of columns side by side) stay in one band. At most
// bandCount bands, each with about the same number of lines; one band (the page) when the lines
// leave no cut. The bands cover the page from top to bottom without overlapping.
QList<QRect> readingBands(const QList<QRect>& lines, const QRect& page, int bandCount);

// The columns of a page: the blocks of its layout that overlap horizontally, one after another
// (so the pieces a layout cut a line into stay with their column), in the order the layout lists
// their first block. Each spans the page's height and reaches half way to the columns beside it,
// the outer ones to the page's edges, so the columns tile the page. The page without blocks.
QList<QRect> pageColumns(const QList<QRect>& blocks, const QRect& page);

// The areas a page is read in, at once, each on its own: its columns cut into bands (above), the
// bands shared out by each column's lines, at least one a column. They tile the page and come in
// reading order: column by column, top to bottom. A line belongs to the column holding its centre.
QList<QRect> readingAreas(const QList<QRect>& blocks, const QList<QRect>& lines, const QRect& page, int areaCount);

// The work of reading a line, in units of its height: Tesseract scales every line to one height
// and runs along it, so a long line of small text costs more than a short one of large text.
double lineWork(const QRect& line);

// The indexes of areas, the most work first (the lines whose centre they hold), ties in the
// order given.
QList<qsizetype> heaviestFirst(const QList<QRect>& areas, const QList<QRect>& lines);

// Whether an area's own layout cut one of the page's lines into pieces: two lines it read have
// their vertical centres within the same line of the page's layout (whose lines are given).
bool splitsALine(const QList<QRect>& pageLines, const QList<QRectF>& readLines);

} // namespace vq::platform
