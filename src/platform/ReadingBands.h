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

// The order that puts lines read band by band back into the page's reading order: column by
// column, and within a column in the order given. A column is the blocks of the page's layout that
// overlap horizontally, one after another (so the pieces a layout cut a line into stay with their
// column); columns come in the order the layout lists their first block. A line belongs to the
// column of the first block that holds its centre; a line in none stays after the line before it.
QList<qsizetype> columnReadingOrder(const QList<QRectF>& lines, const QList<QRect>& blocks);

} // namespace vq::platform
