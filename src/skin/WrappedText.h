#pragma once

#include "skin/StyledText.h"

#include <QList>

class QPainter;

namespace vq::skin {

// One line of a wrapped text: the characters it holds and where its baseline falls.
struct WrappedLine {
    qsizetype start = 0;
    qsizetype length = 0;
    double top = 0;
    double baseline = 0;
    double height = 0;
};

// The text wrapped between words (overlong words anywhere) to width, lines stacked from y 0
// with the paragraph's line spacing between them and the fonts' leading included.
QList<WrappedLine> wrapText(const StyledText& text, double width);

// The height of the wrapped lines from the top of the first to the bottom of the last.
double wrappedHeight(const QList<WrappedLine>& lines);

// Draws the wrapped text into rect: as many whole lines as fit; when some are left over, the
// last visible line takes the rest of the text and ends in "…".
void drawWrappedText(QPainter& painter, const StyledText& text, const QRectF& rect);

} // namespace vq::skin
