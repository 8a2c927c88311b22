// The recogniser on Tesseract, on rendered text: lines read whole, one thread per read, and the
// engines' memory given back.
#include "TextFixtureSupport.h"
#include "platform/PlatformError.h"
#include "platform/TesseractTextRecognizer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrent>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

using namespace vq;
using platform::RecognizedTextLine;
using platform::TesseractTextRecognizer;

namespace {

// The text without blanks, full-width punctuation as its ASCII twin ("：" reads as ":").
QString withoutBlanks(const QString& text)
{
    return text.normalized(QString::NormalizationForm_KC).remove(QLatin1Char(' '));
}

int threadsOfThisProcess()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

} // namespace

// Lines with wide gaps, which the page's layout splits into blocks side by side, are read with
// the rest of their line: alone, "联系电话" came back as Latin letters and one line three ways.
TEST(TesseractRecognition, LinesWithGapsAreReadWhole)
{
    const QStringList texts{"联系电话 13912345678",           "订单编号 20240517001",
                            "合计金额 8,888.00 元",           "地址：北京市海淀区 88 号",
                            "会议室 305 房间，下午 3 点开始", "Total 12,345.67 EUR, discount 15%"};
    QList<QFont> fonts(texts.size() - 1, cjkFont(28));
    fonts.append(latinFont(28));
    QList<RenderedLine> rendered;
    const QImage image = renderTextLines(QSize(900, 40 + int(texts.size()) * 64), texts, {}, fonts, 20, 64, &rendered);
    TesseractTextRecognizer recognizer;
    const QList<RecognizedTextLine> lines = recognizer.recognize(image, {"zh-Hans", "en-US"}, {});
    ASSERT_EQ(lines.size(), texts.size());
    for (qsizetype i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(withoutBlanks(lines[i].text), withoutBlanks(texts[i]));
        EXPECT_LE(std::abs(lines[i].box.center().y() - rendered[i].box.center().y()), 6);
    }
}

// A page of a dozen lines is read in areas at once. Each area finds its own layout: read as the
// one column the page's layout saw there, these light-on-dark Chinese lines came back with
// traditional characters ("會議室 305 房間") and characters swapped.
TEST(TesseractRecognition, AreasOfAPageReadChineseAsTheWholePageWould)
{
    const QStringList texts{"Meeting moved to room 305 at 3 pm",
                            "Contact: li.wei@example.com for questions",
                            "Phone 138 1234 5678 (mobile)",
                            "Total 12,345.67 EUR, discount 15%",
                            "Build #4821 failed: missing file",
                            "The quick brown fox jumps over the lazy dog",
                            "会议室 305 房间，下午 3 点开始",
                            "联系电话 13912345678",
                            "订单编号 20240517001",
                            "合计金额 8,888.00 元",
                            "地址：北京市海淀区 88 号",
                            "请在本周五之前提交季度报告"};
    QList<QFont> fonts(6, latinFont(20));
    fonts += QList<QFont>(6, cjkFont(20));
    QImage image = renderTextLines(QSize(1200, 40 + int(texts.size()) * 45), texts, {}, fonts, 20, 45, nullptr);
    image.invertPixels();
    TesseractTextRecognizer recognizer;
    const QList<RecognizedTextLine> lines = recognizer.recognize(image, {"zh-Hans", "zh-Hant", "en-US"}, {});
    // A line may come in pieces; its characters are all there, in order.
    QString read;
    for (const RecognizedTextLine& line : lines) {
        read += withoutBlanks(line.text);
    }
    EXPECT_EQ(read, withoutBlanks(texts.join(QString())));
}

// A large picture with few lines, whose layout is found before the languages' engines are made:
// its lines are still read in those languages, and its engines are there for the next read.
TEST(TesseractRecognition, AFewLinesOnALargePictureAreReadInThePagesLanguages)
{
    const QStringList texts{"联系电话 13912345678", "订单编号 20240517001"};
    const QImage image = renderTextLines(QSize(1600, 900), texts, {}, {cjkFont(28)}, 300, 80, nullptr);
    TesseractTextRecognizer recognizer(2);
    const QList<RecognizedTextLine> lines = recognizer.recognize(image, {"zh-Hans", "en-US"}, {});
    ASSERT_EQ(lines.size(), texts.size());
    for (qsizetype i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(withoutBlanks(lines[i].text), withoutBlanks(texts[i])) << i;
    }
    recognizer.waitUntilPrepared();
    // The page's two engines and the one its layout was found on.
    EXPECT_EQ(recognizer.loadedEngines(), std::min(2, platform::recognitionBlockPool().maxThreadCount()) + 1);
}

// Tesseract would run parts of each line on a team of OpenMP threads on top of the program's own
// parallel bands; a read stays on the thread that does it.
TEST(TesseractRecognition, AReadStartsNoThreadsOfItsOwn)
{
    QList<RenderedLine> rendered;
    const QImage image = renderTextLines(QSize(700, 120), {"Order 31415 shipped", "Phone 138 1234 5678"}, {},
                                         {latinFont(28)}, 20, 48, &rendered);
    TesseractTextRecognizer recognizer;
    const int before = threadsOfThisProcess();
    const QList<RecognizedTextLine> lines = recognizer.recognize(image, {"en-US"}, {});
    EXPECT_EQ(lines.size(), 2);
    EXPECT_LE(threadsOfThisProcess(), before);
}

TEST(TesseractRecognition, ReleasedEnginesAreGivenBackOnceNoReadRuns)
{
    const QImage image = renderTextLines(QSize(700, 120), {"Order 31415 shipped", "Phone 138 1234 5678"}, {},
                                         {latinFont(28)}, 20, 48, nullptr);
    TesseractTextRecognizer recognizer;
    recognizer.recognize(image, {"en-US"}, {});
    EXPECT_GE(recognizer.loadedEngines(), 1);
    recognizer.releaseResources();
    EXPECT_EQ(recognizer.loadedEngines(), 0);

    // A release asked for while a read runs waits for its end; the read itself goes on.
    std::promise<void> reading;
    std::promise<void> released;
    std::future<void> releasedSeen = released.get_future();
    bool first = true;
    const auto poll = [&] {
        if (std::exchange(first, false)) {
            reading.set_value();
            releasedSeen.wait_for(std::chrono::seconds(60));
        }
        return false;
    };
    std::future<QList<RecognizedTextLine>> read =
        std::async(std::launch::async, [&] { return recognizer.recognize(image, {"en-US"}, poll); });
    ASSERT_EQ(reading.get_future().wait_for(std::chrono::seconds(120)), std::future_status::ready);
    recognizer.releaseResources();
    EXPECT_GE(recognizer.loadedEngines(), 1);
    released.set_value();
    EXPECT_EQ(read.get().size(), 2);
    EXPECT_EQ(recognizer.loadedEngines(), 0);
    // The next read loads again.
    EXPECT_EQ(recognizer.recognize(image, {"en-US"}, {}).size(), 2);
}

// Engines are made ahead of the first read, never more per language set than the cap, and a
// release stops the making.
TEST(TesseractRecognition, PreparedEnginesServeReadsWithinTheCap)
{
    QStringList texts;
    for (int i = 0; i < 14; ++i) {
        texts.append(QStringLiteral("Order %1 shipped to room %2").arg(31415 + i).arg(300 + i));
    }
    const QImage image = renderTextLines(QSize(700, 40 + 14 * 40), texts, {}, {latinFont(22)}, 20, 40, nullptr);
    const int cap = std::min(2, platform::recognitionBlockPool().maxThreadCount());

    TesseractTextRecognizer recognizer(2);
    recognizer.prepare({"en-US"});
    recognizer.waitUntilPrepared();
    EXPECT_EQ(recognizer.loadedEngines(), cap);
    // Read in several areas at once, on the engines there are.
    const QList<RecognizedTextLine> lines = recognizer.recognize(image, {"en-US"}, {});
    ASSERT_EQ(lines.size(), texts.size());
    for (qsizetype i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(withoutBlanks(lines[i].text), withoutBlanks(texts[i])) << i;
    }
    EXPECT_EQ(recognizer.loadedEngines(), cap);

    recognizer.releaseResources();
    recognizer.prepare({"en-US"});
    recognizer.releaseResources();
    recognizer.waitUntilPrepared();
    EXPECT_EQ(recognizer.loadedEngines(), 0);
}

// A read on Qt's global pool gives its place there to other work for as long as it runs: the
// editor's painting spreads scaled images over that pool and waits for them, which on a machine
// of one core (a pool of one thread) waited for the whole read.
TEST(TesseractRecognition, AReadOnTheGlobalPoolLetsOtherWorkOfThePoolRun)
{
    QThreadPool& global = *QThreadPool::globalInstance();
    const int threads = global.maxThreadCount();
    global.setMaxThreadCount(1);
    const QImage image = renderTextLines(QSize(700, 120), {"Order 31415 shipped", "Phone 138 1234 5678"}, {},
                                         {latinFont(28)}, 20, 48, nullptr);
    TesseractTextRecognizer recognizer;
    std::promise<void> otherWorkRan;
    std::shared_future<void> ran = otherWorkRan.get_future().share();
    std::atomic<bool> first{true};
    std::atomic<bool> ranWhileReading{false};
    const auto poll = [&] {
        if (first.exchange(false)) {
            QThreadPool::globalInstance()->start([&] { otherWorkRan.set_value(); });
            ranWhileReading = ran.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
        }
        return false;
    };
    QFuture<qsizetype> read =
        QtConcurrent::run(&global, [&] { return recognizer.recognize(image, {"en-US"}, poll).size(); });
    EXPECT_EQ(read.result(), 2);
    EXPECT_TRUE(ranWhileReading);
    ran.wait();
    global.waitForDone();
    global.setMaxThreadCount(threads);
}

namespace {

// Waits until the recogniser has begun to make the engines it was asked to prepare.
bool makingBegan(const TesseractTextRecognizer& recognizer)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (recognizer.loadedEngines() == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::yield();
    }
    return true;
}

} // namespace

// An editor opened just before the program ends: the recogniser goes, or the program quits, while
// engines are still being made in the background, or while a page is being read. Nothing
// outlives the recogniser; the quit waits for neither the making nor the read: the read stops at
// its next word, a read started after the quit stops at once, and an engine made after it is
// not kept.
TEST(TesseractRecognition, AQuitStopsReadsAndKeepsNoEngineMadeAfterIt)
{
    const QStringList languages{"zh-Hans", "zh-Hant", "en-US"};
    {
        TesseractTextRecognizer recognizer(2);
        recognizer.prepare(languages);
        ASSERT_TRUE(makingBegan(recognizer));
    }
    QStringList texts;
    for (int i = 0; i < 8; ++i) {
        texts.append(QStringLiteral("Order %1 shipped to room %2").arg(31415 + i).arg(300 + i));
    }
    const QImage page = renderTextLines(QSize(700, 40 + 8 * 40), texts, {}, {latinFont(22)}, 20, 40, nullptr);
    TesseractTextRecognizer recognizer(2);
    // The read's first question to its caller waits until the program said it quits (heard after
    // the recogniser, which listened first); the caller never asks it to stop.
    std::promise<void> reading;
    std::promise<void> quitting;
    std::shared_future<void> quitSaid = quitting.get_future().share();
    QObject context;
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &context, [&] { quitting.set_value(); });
    std::atomic<bool> first{true};
    const auto poll = [&] {
        if (first.exchange(false)) {
            reading.set_value();
            quitSaid.wait();
        }
        return false;
    };
    std::future<QString> read = std::async(std::launch::async, [&]() -> QString {
        try {
            recognizer.recognize(page, {"en-US"}, poll);
            return QStringLiteral("read to its end");
        } catch (const platform::PlatformError& error) {
            return error.code() == platform::kTextRecognitionCancelledCode ? QString() : error.description();
        }
    });
    ASSERT_EQ(reading.get_future().wait_for(std::chrono::seconds(120)), std::future_status::ready);
    recognizer.prepare(languages);
    EXPECT_TRUE(makingBegan(recognizer));
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    EXPECT_EQ(read.get(), QString());
    recognizer.waitUntilPrepared();
    const qsizetype kept = recognizer.loadedEngines();
    EXPECT_THROW(recognizer.recognize(page, {"en-US"}, {}), platform::PlatformError);
    recognizer.prepare(languages);
    recognizer.waitUntilPrepared();
    EXPECT_EQ(recognizer.loadedEngines(), kept);
    recognizer.releaseResources();
    EXPECT_EQ(recognizer.loadedEngines(), 0);
}
