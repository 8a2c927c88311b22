/*
 * Breaks styled text into lines with QTextLayout and draws them into a rect. wrapText records
 * character ranges and vertical positions, and drawing slices the text again by those ranges. The
 * last visible line receives all the remaining text and passes through truncatedLine, which
 * shortens it when it is too wide.
 */
#include "skin/WrappedText.h"

#include "skin/TruncatedLine.h"

#include <QPainter>
#include <QTextLayout>

namespace vq::skin {

QList<WrappedLine> wrapText(const StyledText& text, double width)
{
    QList<WrappedLine> lines;
    if (text.isEmpty()) {
        return lines;
    }
    QTextLayout layout;
    fillLayout(layout, text);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const double spacing = text.paragraph ? text.paragraph->lineSpacing : 0.0;
    double y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Has to be set before the height is read, so that line.height() counts the leading.
        line.setLeadingIncluded(true);
        line.setLineWidth(width);
        // Two lines of height 20 with spacing 4 get tops 0 and 24, and wrappedHeight gives 44.
        if (!lines.isEmpty()) {
            y += spacing;
        }
        lines.append({line.textStart(), line.textLength(), y, y + line.ascent(), line.height()});
        y += line.height();
    }
    layout.endLayout();
    return lines;
}

double wrappedHeight(const QList<WrappedLine>& lines)
{
    return lines.isEmpty() ? 0.0 : lines.last().top + lines.last().height;
}

void drawWrappedText(QPainter& painter, const StyledText& text, const QRectF& rect)
{
    const QList<WrappedLine> lines = wrapText(text, rect.width());
    const qsizetype total = text.plainText().size();
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const WrappedLine& line = lines[i];
        const bool lastVisible = i + 1 == lines.size() || lines[i + 1].top + lines[i + 1].height > rect.height();
        // The first line is drawn even when it is taller than the rect; the clip trims it.
        if (line.top + line.height > rect.height() && i > 0) {
            break;
        }
        const qsizetype end = lastVisible ? total : line.start + line.length;
        StyledText part = text.slice(line.start, end);
        // When not even the ellipsis fits, part stays uncut and the clip bounds it.
        if (lastVisible) {
            // Trailing line breaks or spaces of a wrapped line must not push out the ellipsis.
            if (auto cut = truncatedLine(part, rect.width())) {
                part = *cut;
            }
        }
        drawLine(painter, part, rect.topLeft() + QPointF(0, line.baseline));
        if (lastVisible) {
            break;
        }
    }
    painter.restore();
}

} // namespace vq::skin
