/*
 * Shortens styled text to a width by cutting it at a grapheme boundary and appending an ellipsis,
 * and draws the result. A binary search over the cut positions measures each candidate with
 * typographicWidth, while drawing places the line by its ink from glyphBounds.
 */
#include "skin/TruncatedLine.h"

#include <QPainter>
#include <QTextBoundaryFinder>

namespace vq::skin {

namespace {

// Grapheme boundaries of text, so a cut never splits a character.
QList<qsizetype> graphemeBoundaries(const QString& text)
{
    QList<qsizetype> boundaries;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    // The finder answers -1 after the end, so the list holds the end of each grapheme, the text's
    // length last.
    for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary()) {
        boundaries.append(at);
    }
    return boundaries;
}

// Spaces before the cut go first, so "ab cd" cut at 3 becomes "ab…".
StyledText withEllipsis(const StyledText& text, qsizetype length, const TextRun& style)
{
    const QString plain = text.plainText();
    while (length > 0 && plain.at(length - 1).isSpace()) {
        --length;
    }
    StyledText cut = text.slice(0, length);
    TextRun token = style;
    token.text = QStringLiteral("…");
    cut.append(token);
    return cut;
}

} // namespace

std::optional<StyledText> truncatedLine(const StyledText& text, double width)
{
    if (typographicWidth(text) <= width) {
        return text;
    }
    // Null only for text without runs, which gets this far when width is negative.
    const TextRun* first = text.runAt(0);
    if (!first) {
        return std::nullopt;
    }
    // Binary search for the longest prefix that still fits with the token.
    const QList<qsizetype> ends = graphemeBoundaries(text.plainText());
    // The last end is the whole text, already known to be too wide, so hi leaves it out. Four
    // one-character graphemes give hi 3 and mid 1, which tries two characters: if they fit lo
    // becomes 2, otherwise hi becomes 1.
    qsizetype lo = 0, hi = ends.size() - 1; // candidates ends[0..hi-1]; 0 chars is "…" alone
    std::optional<StyledText> best;
    if (StyledText token = withEllipsis(text, 0, *first); typographicWidth(token) <= width) {
        best = token;
    } else {
        return std::nullopt;
    }
    while (lo < hi) {
        const qsizetype mid = (lo + hi) / 2;
        StyledText candidate = withEllipsis(text, ends[mid], *first);
        if (typographicWidth(candidate) <= width) {
            best = std::move(candidate);
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return best;
}

void drawTruncatedLine(QPainter& painter, const StyledText& text, Qt::Alignment alignment, const QRectF& rect)
{
    if (rect.width() <= 0 || rect.height() <= 0 || text.isEmpty()) {
        return;
    }
    const std::optional<StyledText> line = truncatedLine(text, rect.width());
    if (!line) {
        return;
    }
    const QRectF bounds = glyphBounds(*line);
    if (bounds.isEmpty()) {
        return;
    }
    // The bounds are relative to the line's origin, so they are subtracted: ink starting at 2 in a
    // rect from 10 puts the origin at 8 for left alignment.
    double x;
    if (alignment & Qt::AlignRight) {
        x = rect.right() - bounds.right();
    } else if (alignment & Qt::AlignLeft) {
        x = rect.left() - bounds.left();
    } else {
        x = rect.center().x() - bounds.center().x();
    }
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    drawLine(painter, *line, QPointF(x, rect.center().y() - bounds.center().y()));
    painter.restore();
}

} // namespace vq::skin
