/*
 * Checks how text in a screenshot becomes rectangles to mask. The image is cut into overlapping
 * horizontal bands, a recogniser reads them in parallel, and lines holding mail addresses or phone
 * numbers are masked whole while other numbers are masked on their own. Results are moved back to
 * image coordinates and duplicates from the overlaps are dropped. A fake recogniser with scripted
 * answers gives exact rectangles, a stubborn one tests cancellation, and the last tests run the
 * real Tesseract engine on rendered text with some slack.
 */
#include "editor/SensitiveRegions.h"
#include "TextFixtureSupport.h"
#include "platform/FakeTextRecognizer.h"
#include "platform/PlatformError.h"
#include "platform/TesseractTextRecognizer.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QtConcurrent/QtConcurrent>

#include <thread>

using namespace vq;
using namespace vq::editor;
using platform::RecognizedTextLine;

namespace {

// A line whose every character has its own 10 px wide box, starting at x.
RecognizedTextLine line(const QString& text, double x, double y, double height = 20)
{
    RecognizedTextLine result;
    result.text = text;
    result.box = QRectF(x, y, text.size() * 10.0, height);
    // There is one entry per character, spaces included, so that an index in the text is also an
    // index in the box list. Spaces get an empty entry. With x = 10, the character at index 5 has
    // its box at 60.
    for (qsizetype i = 0; i < text.size(); ++i) {
        result.characterBoxes.append(text[i] == QLatin1Char(' ') ? std::nullopt
                                                                 : std::optional(QRectF(x + i * 10.0, y, 10, height)));
    }
    return result;
}

// The fake recognisers ignore the pixels, so just the size matters: the height decides how many
// bands are made.
QImage blank(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

// Whether a found rectangle lies on an expected one (the recogniser's boxes are its own).
bool covers(const QRectF& found, const QRect& expected, int slack)
{
    // Left, right and vertical center are compared, but not the height, which differs between
    // recognisers. QRect's right() is one less than left plus width, a difference that the slack
    // absorbs.
    return std::abs(found.left() - expected.left()) <= slack && std::abs(found.right() - expected.right()) <= slack
        && std::abs(found.center().y() - expected.center().y()) <= slack;
}

// A recogniser that works until it is told to stop (at most 20 s).
class StubbornRecognizer final : public platform::TextRecognizer {
public:
    // Atomic, because the recogniser's threads raise it while the test's thread waits for it.
    std::atomic<int> started{0};
    QList<RecognizedTextLine> recognize(const QImage&, const QStringList&,
                                        const std::function<bool()>& shouldCancel) override
    {
        ++started;
        QElapsedTimer timer;
        timer.start();
        // The time limit ends the test with a failure instead of a hang if cancellation does not
        // arrive.
        while (!shouldCancel() && timer.elapsed() < 20'000) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // A stopped recogniser reports a PlatformError; the cancellation test expects callers to
        // see RecognitionCancelled instead.
        throw platform::PlatformError(platform::kTextRecognitionErrorDomain, platform::kTextRecognitionCancelledCode,
                                      QStringLiteral("cancelled"));
    }
};

} // namespace

TEST(SensitiveRegions, BandsAre1800PixelsOverlappingBy80)
{
    using Bands = QList<std::pair<int, int>>;
    // The pairs hold top and height. Bands start 1720 px apart, which is 1800 less the overlap of
    // 80. For 1801 rows the second band is the 81 rows from 1720, and for 5000 the third starts at
    // 3440 and takes the remaining 1560. An image without rows has no bands.
    EXPECT_EQ(recognitionBands(0), Bands());
    EXPECT_EQ(recognitionBands(1800), Bands({{0, 1800}}));
    EXPECT_EQ(recognitionBands(1801), Bands({{0, 1800}, {1720, 81}}));
    EXPECT_EQ(recognitionBands(5000), Bands({{0, 1800}, {1720, 1800}, {3440, 1560}}));
}

TEST(SensitiveRegions, SensitiveLinesAreMaskedWholeAndOtherNumbersOnTheirOwn)
{
    platform::FakeTextRecognizer recognizer;
    recognizer.setAnswer([](const QImage&) {
        return QList<RecognizedTextLine>{
            line("mail li.wei@example.com today", 10, 10),
            line("room 305, floor 12", 10, 40),
            line("ticket 42", 10, 70),
        };
    });
    const QList<QRectF> rects = detectSensitiveRegions(recognizer, blank(400, 100), nullptr, {"en-US"});
    ASSERT_EQ(rects.size(), 4);
    // The line has 29 characters of 10 px, so it is masked over 290 px, including the words around
    // the address.
    EXPECT_EQ(rects[0], QRectF(10, 10, 290, 20)) << "the whole line";
    // "305" starts at index 5, so its box begins at 10 + 5 * 10 = 60 and is 30 wide. The comma
    // after it is not covered.
    EXPECT_EQ(rects[1], QRectF(60, 40, 30, 20)) << "305";
    EXPECT_EQ(rects[2], QRectF(170, 40, 20, 20)) << "12";
    EXPECT_EQ(rects[3], QRectF(80, 70, 20, 20)) << "42";
    EXPECT_EQ(recognizer.lastLanguages(), QStringList({"en-US"}));
}

// A recogniser may find text without locating its characters. Masking the whole line, 8 characters
// and so 80 px here, covers more than needed but does not leave the number readable.
TEST(SensitiveRegions, DigitsWithoutCharacterBoxesFallBackToTheLineBox)
{
    platform::FakeTextRecognizer recognizer;
    recognizer.setAnswer([](const QImage&) {
        RecognizedTextLine noBoxes = line("total 99", 0, 0);
        for (auto& box : noBoxes.characterBoxes) {
            box.reset();
        }
        return QList<RecognizedTextLine>{noBoxes};
    });
    EXPECT_EQ(detectSensitiveRegions(recognizer, blank(200, 50), nullptr, {}), QList<QRectF>({QRectF(0, 0, 80, 20)}));
}

// An image of 3000 rows gives the bands 0 to 1800 and 1720 to 3000, the second 1280 high. Row 1740
// of the image is row 20 of the second band, so both report the same "77".
TEST(SensitiveRegions, BandsRunInParallelAndALineInTheirOverlapIsMaskedOnce)
{
    platform::FakeTextRecognizer recognizer;
    // Every band sees its own number at its top, and the first two both see "77" in the overlap.
    recognizer.setAnswer([](const QImage& band) {
        QList<RecognizedTextLine> lines{line("11", 0, 100)};
        // The recogniser receives a band without its position, so the height tells the two apart.
        if (band.height() == 1800) {
            lines.append(line("77", 0, 1740));
        }
        if (band.height() != 1800) {
            lines.append(line("77", 0, 20));
        }
        return lines;
    });
    const QList<QRectF> rects = detectSensitiveRegions(recognizer, blank(100, 3000), nullptr, {});
    QList<int> heights;
    for (const QSize& size : recognizer.imageSizes()) {
        heights.append(size.height());
    }
    // Parallel bands reach the recogniser in no fixed order.
    std::sort(heights.begin(), heights.end());
    EXPECT_EQ(heights, QList<int>({1280, 1800}));
    // The second band's "11" at row 100 moves to 1720 + 100 = 1820. Four numbers were read and
    // three remain, listed from the top of the image down, whichever band finished first.
    EXPECT_EQ(rects, QList<QRectF>({QRectF(0, 100, 20, 20), QRectF(0, 1740, 20, 20), QRectF(0, 1820, 20, 20)}));
}

TEST(SensitiveRegions, AFailingBandFailsTheRunAndItsPartialResultsGo)
{
    platform::FakeTextRecognizer recognizer;
    recognizer.setFailure(true);
    // The caller gets the exception and no list, so it cannot mistake a partly read image for a
    // finished one.
    EXPECT_THROW(detectSensitiveRegions(recognizer, blank(50, 4000), nullptr, {}), platform::PlatformError);
    // The recogniser is still set to fail, so the empty result shows that it was not asked.
    EXPECT_EQ(detectSensitiveRegions(recognizer, blank(50, 0), nullptr, {}), QList<QRectF>()) << "nothing to do";
}

TEST(SensitiveRegions, CancellationStopsTheRunningBandsAndLaterRunsAtOnce)
{
    StubbornRecognizer recognizer;
    RecognitionCancellation cancellation;
    // The detection blocks until its bands end, so it runs on another thread while this one
    // cancels it. The lambda uses the locals by reference, and waiting for result() below keeps
    // them alive long enough.
    auto run = QtConcurrent::run([&] {
        try {
            detectSensitiveRegions(recognizer, blank(50, 6000), &cancellation, {});
        } catch (const RecognitionCancelled&) {
            return true;
        }
        return false;
    });
    // Waits for a band to be inside the recogniser, so that the cancellation meets running work
    // and not a run that has yet to start.
    while (recognizer.started == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    QElapsedTimer timer;
    timer.start();
    cancellation.cancel();
    EXPECT_TRUE(run.result());
    // The limit is half of the 20 s the recogniser would take if the cancellation did not reach
    // it.
    EXPECT_LT(timer.elapsed(), 10'000) << "returned long before the recogniser would have finished";

    const int before = recognizer.started;
    // A cancellation object stays cancelled, so a new run needs a new one.
    EXPECT_THROW(detectSensitiveRegions(recognizer, blank(50, 100), &cancellation, {}), RecognitionCancelled);
    EXPECT_EQ(recognizer.started, before) << "a cancelled run starts no band";
    // Registering after cancellation is refused, which lets a band that arrives late know that it
    // must not start.
    EXPECT_FALSE(cancellation.registerRequest(std::make_shared<std::atomic<bool>>(false)));
}

TEST(SensitiveRegions, DuplicatesNeedMoreThanEightyPercentOverlapBothWays)
{
    QList<QRectF> results{QRectF(0, 0, 100, 20)};
    appendUnlessDuplicate(results, QRectF(5, 2, 90, 20)); // 90 of 90 wide, 18 of 20 high
    appendUnlessDuplicate(results, QRectF(0, 4, 100, 20)); // 16 of 20 high: exactly 80 %, kept
    // The original and the second candidate remain: an overlap of exactly 80 % is still a separate
    // result, one of 90 % is not.
    EXPECT_EQ(results.size(), 2);
}

TEST(TesseractRecognition, FindsPhoneNumbersMailAddressesAndCardNumbersInRenderedText)
{
    QList<RenderedLine> rendered;
    // The second list names the part of a line whose box is wanted. It is empty where the whole
    // line should be masked, so those checks use the line's own box.
    const QImage image =
        renderTextLines(QSize(1100, 380),
                        {"Order 31415 shipped", "Mail: li.wei@example.com", "Phone 138 1234 5678",
                         "Card 4111 1111 1111 1111", "会议室 305 房间"},
                        {"31415", "", "", "4111 1111 1111 1111", "305"},
                        {latinFont(30), latinFont(30), latinFont(30), latinFont(30), cjkFont(30)}, 20, 70, &rendered);
    platform::TesseractTextRecognizer recognizer;
    // Two of the default languages keep the engine's start-up short.
    const QList<QRectF> rects = detectSensitiveRegions(recognizer, image, nullptr, {"zh-Hans", "en-US"});
    // What was masked on each rendered line (a number the recogniser reads in two runs gives two
    // rectangles side by side).
    auto maskedOn = [&](const RenderedLine& line) {
        QRectF united;
        for (const QRectF& r : rects) {
            // A rectangle belongs to a line if its center lies within half the line's height of
            // the line's center. The test goes by position because the number and order of
            // rectangles depend on what the engine reads.
            if (std::abs(r.center().y() - line.box.center().y()) < line.box.height() / 2.0) {
                united = united.isNull() ? r : united.united(r);
            }
        }
        return united;
    };
    // A lower bound, since a number read in two pieces adds a rectangle.
    EXPECT_GE(rects.size(), 5);
    EXPECT_TRUE(covers(maskedOn(rendered[0]), rendered[0].partBox, 6)) << "the order number alone";
    EXPECT_TRUE(covers(maskedOn(rendered[1]), rendered[1].box, 8)) << "the whole mail line";
    EXPECT_TRUE(covers(maskedOn(rendered[2]), rendered[2].box, 8)) << "the whole phone line";
    EXPECT_TRUE(covers(maskedOn(rendered[3]), rendered[3].partBox, 6)) << "the card number without its label";
    EXPECT_TRUE(covers(maskedOn(rendered[4]), rendered[4].partBox, 6)) << "the room number in Chinese text";
}

TEST(TesseractRecognition, ALongBlockSplitIntoRunsGivesEveryLineOnceInOrder)
{
    // Twelve lines in one block: recognised as runs of lines on several engines at once.
    QList<QString> texts, parts;
    QList<QFont> fonts;
    const QStringList words{"quick", "brown", "foxes",  "jump", "over",  "lazy",
                            "dogs",  "while", "rivers", "flow", "north", "again"};
    for (int i = 1; i <= 12; ++i) {
        // Words of differing lengths, so no columns line up into a table.
        QString text = QStringLiteral("Line %1").arg(i, 2, 10, QLatin1Char('0'));
        // Lines get 2 to 5 words. For i = 1 there are three, at positions 5, 0 and 7: "lazy quick
        // while". Steps of 7 through 12 words do not repeat a word within a line.
        for (int w = 0; w < 2 + i % 4; ++w) {
            text += QLatin1Char(' ') + words[(i * 5 + w * 7) % words.size()];
        }
        texts << text;
        parts << QString();
        fonts << latinFont(28);
    }
    QList<RenderedLine> rendered;
    const QImage image = renderTextLines(QSize(900, 40 + 12 * 48), texts, parts, fonts, 20, 48, &rendered);
    platform::TesseractTextRecognizer recognizer;
    // The empty last argument means that there is no cancellation callback.
    const QList<RecognizedTextLine> lines = recognizer.recognize(image, {"en-US"}, {});
    // A line lost or read twice where the block is split would change this count, and the loop
    // below relies on it for its indexes.
    ASSERT_EQ(lines.size(), 12);
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        // The words, not the digits (read without a dictionary, 0 and O are alike).
        EXPECT_TRUE(lines[i].text.startsWith(QStringLiteral("Line"))) << lines[i].text.toStdString();
        // Equal numbers of spaces mean that no words were dropped, joined or split, without
        // depending on how well they were spelled.
        EXPECT_EQ(lines[i].text.count(QLatin1Char(' ')), texts[i].count(QLatin1Char(' ')))
            << lines[i].text.toStdString();
        EXPECT_TRUE(covers(lines[i].box, rendered[i].box, 8));
    }
}

TEST(TesseractRecognition, LanguageIdentifiersMapToTheInstalledData)
{
    using platform::TesseractTextRecognizer;
    // The names are joined with a plus sign in the order given, the form in which Tesseract takes
    // several languages. With no languages at all, English is used, so the engine has something to
    // load.
    EXPECT_EQ(TesseractTextRecognizer::tesseractLanguages({"zh-Hans", "zh-Hant", "en-US"}), "chi_sim+chi_tra+eng");
    EXPECT_EQ(TesseractTextRecognizer::tesseractLanguages({"ko-KR", "ja-JP", "de-DE"}), "kor+jpn+deu");
    EXPECT_EQ(TesseractTextRecognizer::tesseractLanguages({}), "eng");
}
