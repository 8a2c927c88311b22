#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>

namespace vq::platform {
class TextRecognizer;
} // namespace vq::platform

namespace vq::inspection {

// One recognised line: its text (never empty) and box in image pixels (top-left origin).
struct TextBlock {
    QString text;
    QRectF box;
    bool operator==(const TextBlock&) const = default;
};

// Rows are read in bands of at most 1800, each overlapping the one before by 80.
inline constexpr int kTextBandHeight = 1800;
inline constexpr int kTextBandOverlap = 80;

// The bands (top, height) of an image height: 4000 gives (0, 1800), (1720, 1800), (3440, 560).
QList<QPair<int, int>> textBands(int imageHeight);

// The bands of textBands(imageHeight) in the order they are read: those holding rows of the
// visible rows [visibleTop, visibleBottom) first, the one holding most of them first, then the
// others top to bottom. No visible rows (an empty range) reads top to bottom.
QList<QPair<int, int>> textBandsVisibleFirst(int imageHeight, int visibleTop, int visibleBottom);

// Adds a band's block unless a block found before has the same text and a box overlapping it
// by more than 0.6 of the lower of the two heights (the line read again in the band overlap).
void appendUnlessRepeated(QList<TextBlock>& blocks, const TextBlock& block);

// Reading order: by vertical centre into lines (a block joins the last line when its centre lies
// less than half the lower height from the line's first block), each line left to right.
QList<TextBlock> inReadingOrder(QList<TextBlock> blocks);

// The text of an image in reading order, read in the bands above by recognizer, the bands of
// visible (the part of the image a person sees; none: the whole) first. Throws what the
// recogniser throws (platform::PlatformError); any thread. blocksRead, when given, is told the
// blocks read so far, in reading order, each time a part of the image has been read (one call at
// a time, on the recogniser's threads); the list returned is complete.
QList<TextBlock> recognizeTextBlocks(const QImage& image, platform::TextRecognizer& recognizer,
                                     const QStringList& languages, const std::function<bool()>& shouldCancel,
                                     const std::function<void(const QList<TextBlock>&)>& blocksRead = {},
                                     const QRect& visible = {});

// The texts of the blocks a drag rectangle covers, joined by line feeds in list order: the
// overlap must be wider than min(0.1 of the box's width, 3) and higher than 0.2 of its height.
QString textBlocksInRect(const QList<TextBlock>& blocks, const QRectF& rect);

} // namespace vq::inspection
