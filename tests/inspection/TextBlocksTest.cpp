// The text of an image read in bands: the band plan, lines read twice in the overlap, reading
// order, and which lines a drag selects.
#include "inspection/TextBlocks.h"
#include "platform/FakeTextRecognizer.h"

#include <gtest/gtest.h>

using namespace vq;
using namespace vq::inspection;

namespace {

TEST(TextBands, OverlapByEightyRows)
{
    using Bands = QList<QPair<int, int>>;
    EXPECT_EQ(textBands(4000), Bands({{0, 1800}, {1720, 1800}, {3440, 560}}));
    EXPECT_EQ(textBands(1800), Bands({{0, 1800}}));
    EXPECT_EQ(textBands(1801), Bands({{0, 1800}, {1720, 81}}));
    EXPECT_TRUE(textBands(0).isEmpty());
}

// Lines placed on a tall page; each band reports those it fully holds, in its own pixels, in the
// order given (a recogniser may list a line's words right to left).
struct Page {
    QList<TextBlock> lines;
    QList<platform::RecognizedTextLine> answer(const QImage& band, int top) const
    {
        QList<platform::RecognizedTextLine> found;
        for (const TextBlock& line : lines) {
            if (line.box.top() >= top && line.box.bottom() <= top + band.height()) {
                found.append({line.text, line.box.translated(0, -top), {}});
            }
        }
        return found;
    }
};

TEST(TextBlocks, ALineAcrossABandBoundaryAppearsOnceInReadingOrder)
{
    Page page;
    page.lines = {{QStringLiteral("world"), QRectF(300, 100, 200, 30)},
                  {QStringLiteral("hello"), QRectF(40, 104, 200, 30)},
                  {QStringLiteral("across the cut"), QRectF(40, 1750, 400, 30)},
                  {QStringLiteral("OK"), QRectF(40, 2000, 60, 30)},
                  {QStringLiteral("OK"), QRectF(40, 3900, 60, 30)}};
    platform::FakeTextRecognizer recognizer;
    int calls = 0;
    const QList<int> tops = {0, 1720, 3440};
    recognizer.setAnswer([&](const QImage& band) { return page.answer(band, tops[calls++]); });
    const QImage image(800, 4000, QImage::Format_RGB32);
    const QList<TextBlock> blocks =
        recognizeTextBlocks(image, recognizer, {QStringLiteral("en-US")}, [] { return false; });
    QStringList texts;
    for (const TextBlock& b : blocks) {
        texts.append(b.text);
    }
    EXPECT_EQ(recognizer.imageSizes(), QList<QSize>({QSize(800, 1800), QSize(800, 1800), QSize(800, 560)}));
    // hello and world share a line, left to right; the cut line once; both OK buttons kept.
    EXPECT_EQ(texts,
              QStringList({QStringLiteral("hello"), QStringLiteral("world"), QStringLiteral("across the cut"),
                           QStringLiteral("OK"), QStringLiteral("OK")}));
    EXPECT_EQ(blocks[2].box, QRectF(40, 1750, 400, 30));
}

// Each band answers in two parts (lines in its upper and lower half): what is shown after each
// part is what was read so far, in reading order, the overlap's line once, and the list returned
// is the one a read without parts gives.
TEST(TextBlocks, PartsReadSoFarAreHandedOverInReadingOrder)
{
    Page page;
    page.lines = {{QStringLiteral("world"), QRectF(300, 100, 200, 30)},
                  {QStringLiteral("hello"), QRectF(40, 104, 200, 30)},
                  {QStringLiteral("lower"), QRectF(40, 1200, 200, 30)},
                  {QStringLiteral("across the cut"), QRectF(40, 1750, 400, 30)},
                  {QStringLiteral("last"), QRectF(40, 3000, 60, 30)}};
    const QList<int> tops = {0, 1720};
    int calls = 0;
    platform::FakeTextRecognizer recognizer;
    recognizer.setAnswerInParts([&](const QImage& band) {
        const int top = tops[calls++];
        QList<platform::RecognizedTextLine> upper, lower;
        for (const platform::RecognizedTextLine& line : page.answer(band, top)) {
            (line.box.top() < band.height() / 2 ? upper : lower).append(line);
        }
        // The lower half is read first: parts come in any order.
        return QList<QList<platform::RecognizedTextLine>>{lower, upper};
    });
    const QImage image(800, 3000 + 100, QImage::Format_RGB32);
    QList<QStringList> shown;
    const QList<TextBlock> blocks = recognizeTextBlocks(
        image, recognizer, {QStringLiteral("en-US")}, [] { return false; },
        [&](const QList<TextBlock>& read) {
            QStringList texts;
            for (const TextBlock& b : read) {
                texts.append(b.text);
            }
            shown.append(texts);
        });
    const QStringList all{QStringLiteral("hello"), QStringLiteral("world"), QStringLiteral("lower"),
                          QStringLiteral("across the cut"), QStringLiteral("last")};
    // Band one: its lower half (lower, the cut line), then its upper half; band two: the cut line
    // again (nothing new, not shown), then the last line.
    EXPECT_EQ(shown,
              QList<QStringList>({{QStringLiteral("lower"), QStringLiteral("across the cut")},
                                  {QStringLiteral("hello"), QStringLiteral("world"), QStringLiteral("lower"),
                                   QStringLiteral("across the cut")},
                                  all}));
    QStringList texts;
    for (const TextBlock& b : blocks) {
        texts.append(b.text);
    }
    EXPECT_EQ(texts, all);
}

TEST(TextBlocks, TheBandsAPersonSeesAreReadFirst)
{
    using Bands = QList<QPair<int, int>>;
    const Bands top{{0, 1800}, {1720, 1800}, {3440, 560}};
    const struct {
        int from, to;
        Bands bands;
    } cases[] = {
        {0, 0, top}, // nothing shown: top to bottom
        {3600, 3900, {{3440, 560}, {0, 1800}, {1720, 1800}}}, // the bottom shown
        {1700, 2600, {{1720, 1800}, {0, 1800}, {3440, 560}}}, // most of it in the middle band
        {1000, 3500, {{1720, 1800}, {0, 1800}, {3440, 560}}},
        {0, 4000, {{0, 1800}, {1720, 1800}, {3440, 560}}}, // all shown: ties keep the top first
    };
    for (const auto& c : cases) {
        EXPECT_EQ(textBandsVisibleFirst(4000, c.from, c.to), c.bands) << c.from << "-" << c.to;
    }

    // Read visible-first, the lines shown first are the visible band's, and all lines come back
    // in reading order, the overlap's line once.
    Page page;
    page.lines = {{QStringLiteral("first"), QRectF(40, 100, 200, 30)},
                  {QStringLiteral("across the cut"), QRectF(40, 1750, 400, 30)},
                  {QStringLiteral("seen"), QRectF(40, 3000, 200, 30)}};
    const QList<int> tops = {1720, 0};
    int calls = 0;
    platform::FakeTextRecognizer recognizer;
    recognizer.setAnswer([&](const QImage& band) { return page.answer(band, tops[calls++]); });
    QList<QStringList> shown;
    const QList<TextBlock> blocks = recognizeTextBlocks(
        QImage(800, 3520, QImage::Format_RGB32), recognizer, {QStringLiteral("en-US")}, [] { return false; },
        [&](const QList<TextBlock>& read) {
            QStringList texts;
            for (const TextBlock& b : read) {
                texts.append(b.text);
            }
            shown.append(texts);
        },
        QRect(0, 2800, 800, 500));
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.front(), QStringList({QStringLiteral("across the cut"), QStringLiteral("seen")}));
    QStringList texts;
    for (const TextBlock& b : blocks) {
        texts.append(b.text);
    }
    EXPECT_EQ(texts, QStringList({QStringLiteral("first"), QStringLiteral("across the cut"), QStringLiteral("seen")}));
}

TEST(TextBlocks, AFailingRecogniserFailsTheWholeRead)
{
    platform::FakeTextRecognizer recognizer;
    recognizer.setFailure(true);
    EXPECT_ANY_THROW(recognizeTextBlocks(QImage(10, 10, QImage::Format_RGB32), recognizer, {}, [] { return false; }));
}

TEST(TextBlocks, ANewLineStartsHalfTheLowerHeightAway)
{
    const QList<TextBlock> ordered = inReadingOrder({{QStringLiteral("b"), QRectF(100, 10, 50, 20)},
                                                     {QStringLiteral("a"), QRectF(0, 19, 50, 20)},
                                                     {QStringLiteral("c"), QRectF(0, 30, 50, 20)}});
    ASSERT_EQ(ordered.size(), 3);
    EXPECT_EQ(ordered[0].text, QStringLiteral("a")); // 9 away from b's centre: one line
    EXPECT_EQ(ordered[1].text, QStringLiteral("b"));
    EXPECT_EQ(ordered[2].text, QStringLiteral("c")); // 20 away: a line of its own
}

TEST(TextBlocks, ADragCoversWideAndTallEnoughParts)
{
    const QList<TextBlock> blocks = {{QStringLiteral("narrow"), QRectF(0, 0, 10, 20)},
                                     {QStringLiteral("wide"), QRectF(0, 100, 100, 20)},
                                     {QStringLiteral("low"), QRectF(0, 200, 100, 20)}};
    // 2 px wide: over 1 px for the narrow block, not over 3 px for the wide one.
    EXPECT_EQ(textBlocksInRect(blocks, QRectF(8, 0, 2, 150)), QStringLiteral("narrow"));
    // 15 % of a line's height is not enough, 25 % is.
    EXPECT_EQ(textBlocksInRect(blocks, QRectF(0, 200, 50, 3)), QString());
    EXPECT_EQ(textBlocksInRect(blocks, QRectF(0, 200, 50, 5)), QStringLiteral("low"));
    // Any direction gives reading order.
    EXPECT_EQ(textBlocksInRect(blocks, QRectF(0, 0, 100, 230)), QStringLiteral("narrow\nwide\nlow"));
}

} // namespace
