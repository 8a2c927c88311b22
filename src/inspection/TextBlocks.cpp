/*
 * Reads the text of an image band by band and returns its lines in reading order.
 * recognizeTextBlocks cuts the bands, moves the line boxes from band to image coordinates, drops
 * lines read twice in an overlap and sorts at the end, because bands may be read out of order. The
 * list reported while reading is kept apart from the list returned. textBlocksInRect then picks
 * the texts under a rectangle from such a list.
 */
#include "inspection/TextBlocks.h"

#include "inspection/InspectionLog.h"
#include "platform/TextRecognizer.h"

#include <algorithm>
#include <cmath>

namespace vq::inspection {

QList<QPair<int, int>> textBands(int imageHeight)
{
    QList<QPair<int, int>> bands;
    int top = 0;
    while (top < imageHeight) {
        const int b = std::min(imageHeight - top, kTextBandHeight);
        bands.append({top, b});
        // The loop must end here. An image of 1800 rows would otherwise get a second band (1720,
        // 80), whose step of 80 - 80 is 0, and top would stop moving. A height of 0 gives no
        // bands.
        if (top + b >= imageHeight) {
            break;
        }
        top += b - kTextBandOverlap;
    }
    return bands;
}

QList<QPair<int, int>> textBandsVisibleFirst(int imageHeight, int visibleTop, int visibleBottom)
{
    QList<QPair<int, int>> bands = textBands(imageHeight);
    const auto seen = [visibleTop, visibleBottom](const QPair<int, int>& band) {
        // Counts the visible rows in a band. For 4000 rows with 1700 to 2000 visible, the bands
        // score 100, 280 and 0, so the second is read first, then the first, then the third.
        return std::max(0, std::min(band.first + band.second, visibleBottom) - std::max(band.first, visibleTop));
    };
    // Stable: bands showing as many rows keep their order from the top.
    std::stable_sort(bands.begin(), bands.end(), [&](const auto& a, const auto& b) { return seen(a) > seen(b); });
    return bands;
}

void appendUnlessRepeated(QList<TextBlock>& blocks, const TextBlock& block)
{
    for (const TextBlock& found : blocks) {
        if (found.text != block.text) {
            continue;
        }
        // Boxes that do not meet give a height of 0, so the same word in two columns or on two
        // rows is kept twice.
        const double overlap = found.box.intersected(block.box).height();
        if (overlap > 0.6 * std::min(found.box.height(), block.box.height())) {
            return;
        }
    }
    blocks.append(block);
}

QList<TextBlock> inReadingOrder(QList<TextBlock> blocks)
{
    std::stable_sort(blocks.begin(), blocks.end(),
                     [](const TextBlock& a, const TextBlock& b) { return a.box.center().y() < b.box.center().y(); });
    QList<QList<TextBlock>> lines;
    for (const TextBlock& block : blocks) {
        if (!lines.isEmpty()) {
            // The comparison is with the line's first block, not its latest, so a run of slightly
            // lower blocks cannot drag the line down row by row. With heights 20 and 12 the limit
            // is 6: a centre 5 lower joins, one 6 lower starts a new line.
            const TextBlock& first = lines.back().front();
            const double limit = 0.5 * std::min(first.box.height(), block.box.height());
            if (std::abs(block.box.center().y() - first.box.center().y()) < limit) {
                lines.back().append(block);
                continue;
            }
        }
        lines.append({block});
    }
    QList<TextBlock> ordered;
    for (QList<TextBlock>& line : lines) {
        std::stable_sort(line.begin(), line.end(),
                         [](const TextBlock& a, const TextBlock& b) { return a.box.left() < b.box.left(); });
        ordered += line;
    }
    return ordered;
}

QList<TextBlock> recognizeTextBlocks(const QImage& image, platform::TextRecognizer& recognizer,
                                     const QStringList& languages, const std::function<bool()>& shouldCancel,
                                     const std::function<void(const QList<TextBlock>&)>& blocksRead,
                                     const QRect& visible)
{
    QList<TextBlock> blocks;
    if (image.isNull() || image.height() < 1) {
        return blocks;
    }
    // The blocks of the parts handed over so far. Bands are read one after another, the ones a
    // person sees first, and the band overlap is removed as in the complete list (a line read in
    // two bands is kept once, whichever came first: both readings are the same text).
    QList<TextBlock> shown;
    // An invalid or outside rectangle ends up empty and means top to bottom.
    const QRect seen = visible.isValid() ? visible.intersected(image.rect()) : QRect();
    // QRect::bottom() is the last row inside, so one is added to get the exclusive end.
    const auto bands = seen.isEmpty() ? textBands(image.height())
                                      : textBandsVisibleFirst(image.height(), seen.top(), seen.bottom() + 1);
    for (const auto& [top, height] : bands) {
        const QImage band = image.copy(0, top, image.width(), height);
        if (band.isNull()) {
            qCWarning(lcInspection) << "text band at row" << top
                                    << "could not be cut; keeping the lines found above it";
            // Ends the reading, not just this band; what is already in blocks is still sorted and
            // returned.
            break;
        }
        platform::TextRecognizer::LinesRead partRead;
        if (blocksRead) {
            // Fills shown while the recogniser works; blocks is filled from the complete result
            // below, so the returned list does not depend on these calls. shown is captured by
            // reference and therefore lives outside the loop, while top is copied.
            partRead = [&shown, &blocksRead, top](const QList<platform::RecognizedTextLine>& lines) {
                const qsizetype before = shown.size();
                for (const platform::RecognizedTextLine& line : lines) {
                    if (!line.text.isEmpty()) {
                        appendUnlessRepeated(shown, {line.text, line.box.translated(0, top)});
                    }
                }
                // A part holding nothing but empty or repeated lines is not reported.
                if (shown.size() > before) {
                    blocksRead(inReadingOrder(shown));
                }
            };
        }
        for (const platform::RecognizedTextLine& line :
             recognizer.recognizeInParts(band, languages, shouldCancel, partRead)) {
            if (line.text.isEmpty()) {
                continue;
            }
            // A line at row 10 of the band starting at 1720 lands at row 1730 of the image.
            appendUnlessRepeated(blocks, {line.text, line.box.translated(0, top)});
        }
    }
    return inReadingOrder(blocks);
}

QString textBlocksInRect(const QList<TextBlock>& blocks, const QRectF& rect)
{
    QStringList covered;
    for (const TextBlock& block : blocks) {
        const QRectF i = block.box.intersected(rect);
        // A box 100 by 20 must be covered by more than 3 across and more than 4 down; for a box 20
        // wide, more than 2 across is enough. This keeps a drag that grazes a neighbouring line
        // from taking its text.
        if (!i.isEmpty() && i.width() > std::min(0.1 * block.box.width(), 3.0)
            && i.height() > 0.2 * block.box.height()) {
            covered.append(block.text);
        }
    }
    return covered.join(QLatin1Char('\n'));
}

} // namespace vq::inspection
