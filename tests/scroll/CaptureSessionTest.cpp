#include "SyntheticPage.h"

#include "foundation/PirkError.h"
#include "platform/FakeClock.h"
#include "platform/FakePointer.h"
#include "platform/FakeSyntheticScroll.h"
#include "scroll/CaptureSession.h"
#include "scroll/ScrollSpeed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

using vq::scroll::CaptureSession;
using vq::scroll::CaptureSessionHost;
using vq::test::fixedBar;
using vq::test::PageBuilder;
using vq::test::ScrollView;
using namespace vq::platform;

// A window over a tall page: frames are slices of the page at the scroll position, and the fake
// wheel moves that position one row per point (as far as the page goes).
class PageHost final : public CaptureSessionHost {
public:
    PageHost(ScrollView view, std::shared_ptr<FakeClock> clock) : view(std::move(view)), clock(std::move(clock)) {}

    void grabFrame(std::function<void(QImage, std::exception_ptr)> done) override
    {
        ++grabs;
        std::exception_ptr error;
        QImage frame;
        if (grabs == failingGrab) {
            error = std::make_exception_ptr(vq::foundation::PirkError(QStringLiteral("无法截取屏幕")));
        } else if (noise) {
            frame = QImage(view.page.width(), view.frameHeight, QImage::Format_RGB32);
            for (int y = 0; y < frame.height(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(frame.scanLine(y));
                for (int x = 0; x < frame.width(); ++x) {
                    line[x] = qRgb(random.between(0, 255), random.between(0, 255), random.between(0, 255));
                }
            }
        } else {
            frame = view.frame(scroll);
        }
        complete([done, frame, error] { done(frame, error); });
    }
    void runOffMain(std::function<void()> work, std::function<void()> done) override
    {
        work();
        ++offMainRuns;
        complete(std::move(done));
    }
    // Hands a completion back on the next turn, or keeps it while a test holds completions.
    void complete(std::function<void()> done)
    {
        if (holdCompletions) {
            held.append(std::move(done));
        } else {
            clock->after(0.0, std::move(done));
        }
    }
    int speedIndex() const override { return speed; }
    void showState(int frames, int, const QImage&, bool paused) override
    {
        lastFrames = frames;
        lastPaused = paused;
    }
    void pulse() override { ++pulses; }
    void showToast(const QString& text, double) override { toasts.append(text); }
    std::optional<QRectF> islandFrame() const override { return island; }
    void deliver(const QImage& image, const QString& text, const std::optional<QString>& notice_) override
    {
        delivered = image;
        deliveredText = text;
        notice = notice_;
        ++deliveries;
    }
    void cancelled() override { ++cancels; }
    void finished() override { ++finishes; }

    // The wheel moves the page, except on the wheel events a test names (1 = the first).
    void wheel(double points)
    {
        ++wheels;
        if (frozen || stuckWheels.contains(wheels)) {
            return;
        }
        scroll = std::clamp(scroll + int(points), 0, view.maxScroll());
    }

    ScrollView view;
    std::shared_ptr<FakeClock> clock;
    vq::test::FixtureRandom random{7};
    int scroll = 0;
    int speed = 1;
    int grabs = 0;
    int failingGrab = -1;
    bool noise = false;
    bool frozen = false;
    std::set<int> stuckWheels;
    int wheels = 0;
    int lastFrames = 0;
    bool lastPaused = false;
    int pulses = 0;
    QStringList toasts;
    std::optional<QRectF> island;
    QImage delivered;
    QString deliveredText;
    std::optional<QString> notice;
    int deliveries = 0, cancels = 0, finishes = 0;
    int offMainRuns = 0;
    bool holdCompletions = false;
    QList<std::function<void()>> held;
};

const QString kBottom = QStringLiteral("已滚动到底部，按回车或点「完成」保存");

class CaptureSessionTest : public ::testing::Test {
protected:
    // page: the scrolling content; the window shows frameHeight rows of it between its bars.
    void open(ScrollView view)
    {
        host = std::make_unique<PageHost>(std::move(view), clock);
        wheel->onScroll = [this](const FakeSyntheticScroll::Wheel& w) { host->wheel(w.points); };
        // The pointer rests outside the region: every step is one wheel event at its centre.
        pointer->moveTo(QPointF(10, 10));
        const QRectF region(100, 100, host->view.page.width(), host->view.frameHeight);
        session = std::make_unique<CaptureSession>(*host, host->view.frame(0), region);
        session->start();
        clock->advance(0.5);
    }
    // Runs until pred holds (checked every 10 ms of fake time), at most limit seconds.
    bool runUntil(const std::function<bool()>& pred, double limit = 300)
    {
        for (double t = 0; t < limit; t += 0.01) {
            if (pred()) {
                return true;
            }
            clock->advance(0.01);
        }
        return pred();
    }
    void space() { session->requests().togglePause = true; }

    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<FakePointer> pointer = std::make_shared<FakePointer>();
    std::shared_ptr<FakeSyntheticScroll> wheel = std::make_shared<FakeSyntheticScroll>();
    ScopedService<Clock> clockGuard{clock};
    ScopedService<Pointer> pointerGuard{pointer};
    ScopedService<SyntheticScroll> wheelGuard{wheel};
    std::unique_ptr<PageHost> host;
    std::unique_ptr<CaptureSession> session;
};

ScrollView barredPage(int header, int footer, int frameHeight = 400, int pageHeight = 2400)
{
    return ScrollView{PageBuilder(480, 5).text(20).picture(300).list(30).text(200).build().copy(0, 0, 480, pageHeight),
                      header ? fixedBar(480, header, true, 3) : QImage(),
                      footer ? fixedBar(480, footer, false, 4) : QImage(), frameHeight};
}

TEST_F(CaptureSessionTest, StartsPausedAndScrollsNothingUntilStarted)
{
    open(barredPage(60, 40));
    clock->advance(5);
    EXPECT_TRUE(session->paused());
    EXPECT_TRUE(host->lastPaused);
    EXPECT_EQ(host->wheels, 0);
    EXPECT_EQ(host->grabs, 1); // the first live frame only
    EXPECT_EQ(session->frames(), 1);
}

// The whole page, its fixed bars once, whatever the bars' height against the step: bars taller
// than a step must not make the matcher refuse the pair or take them for content.
TEST_F(CaptureSessionTest, AutomaticScrollingJoinsThePageWithItsBarsOnce)
{
    struct Case {
        int speed, header, footer;
    };
    for (const Case c : {Case{0, 90, 80}, Case{1, 130, 110}, Case{3, 60, 0}, Case{2, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << " bars " << c.header << "/" << c.footer);
        open(barredPage(c.header, c.footer));
        host->speed = c.speed;
        EXPECT_LT(vq::scroll::stepPoints(c.speed, 400), std::max({c.header, c.footer, 1000}));
        space();
        ASSERT_TRUE(runUntil([&] { return host->toasts.contains(kBottom); }));
        EXPECT_EQ(host->scroll, host->view.maxScroll());
        EXPECT_TRUE(session->paused());
        session->requests().stop = true;
        ASSERT_TRUE(runUntil([&] { return host->deliveries == 1; }));
        EXPECT_EQ(host->delivered.convertToFormat(QImage::Format_RGB32), host->view.longImage(host->view.maxScroll()));
        EXPECT_TRUE(host->deliveredText.endsWith(QStringLiteral("帧 · 已手动完成")))
            << host->deliveredText.toStdString();
        EXPECT_FALSE(host->notice);
        EXPECT_EQ(host->pulses, session->frames() - 1);
        EXPECT_EQ(host->finishes, 1);
    }
}

// Content that does not move, or that changes wholly each frame, is never joined: three cycles
// of two refused frames pause the capture, and Return keeps the one frame with a notice.
TEST_F(CaptureSessionTest, ContentThatCannotBeJoinedPausesAfterThreeMisses)
{
    for (const bool noise : {false, true}) {
        SCOPED_TRACE(noise ? "a video" : "a still page");
        open(barredPage(0, 0));
        host->frozen = !noise;
        host->noise = noise;
        space();
        ASSERT_TRUE(runUntil([&] { return !host->toasts.isEmpty(); }));
        EXPECT_EQ(host->toasts, QStringList{kBottom});
        EXPECT_EQ(host->wheels, 3);
        EXPECT_EQ(host->grabs, 1 + 3 * 2);
        EXPECT_TRUE(session->paused());
        EXPECT_EQ(session->misses(), 0);
        EXPECT_EQ(session->frames(), 1);
        session->requests().stop = true;
        ASSERT_TRUE(runUntil([&] { return host->deliveries == 1; }));
        EXPECT_EQ(host->delivered.size(), QSize(480, 400));
        EXPECT_EQ(host->deliveredText, QStringLiteral("未能可靠拼接，保留这一屏"));
        EXPECT_EQ(host->notice, host->deliveredText);
    }
}

TEST_F(CaptureSessionTest, OneJoinBetweenMissesResetsTheCount)
{
    open(barredPage(0, 0));
    host->stuckWheels = {1, 2, 4, 5, 6}; // miss, miss, join, miss, miss, miss
    space();
    ASSERT_TRUE(runUntil([&] { return host->wheels == 6; }));
    EXPECT_TRUE(host->toasts.isEmpty());
    EXPECT_EQ(session->frames(), 2);
    ASSERT_TRUE(runUntil([&] { return !host->toasts.isEmpty(); }));
    EXPECT_EQ(host->wheels, 6);
    // After a miss the step shrinks: the single event carries the reduced amount.
    const double full = vq::scroll::stepPoints(1, 400);
    EXPECT_EQ(wheel->wheels[0].points, vq::scroll::singleEventPoints(full));
    EXPECT_EQ(wheel->wheels[1].points, vq::scroll::singleEventPoints(vq::scroll::reducedStep(full, 1)));
}

TEST_F(CaptureSessionTest, EscCancelsAtAnyPointAndDeliversNothing)
{
    for (const double after : {0.0, 0.2, 3.0}) {
        SCOPED_TRACE(after);
        open(barredPage(60, 40));
        space();
        clock->advance(after);
        session->requests().cancel = true;
        ASSERT_TRUE(runUntil([&] { return host->finishes == 1; }, 1));
        EXPECT_EQ(host->cancels, 1);
        EXPECT_EQ(host->deliveries, 0);
        const int wheels = host->wheels;
        clock->advance(5);
        EXPECT_EQ(host->wheels, wheels);
    }
}

TEST_F(CaptureSessionTest, ReturnBeforeScrollingKeepsTheFirstLiveFrame)
{
    open(barredPage(60, 40));
    host->scroll = 30; // the live frame differs from the still the overlay showed
    session.reset();
    session = std::make_unique<CaptureSession>(*host, host->view.frame(0), QRectF(100, 100, 480, 400));
    session->start();
    clock->advance(0.5);
    session->requests().stop = true;
    ASSERT_TRUE(runUntil([&] { return host->deliveries == 1; }));
    EXPECT_EQ(host->delivered, host->view.frame(30));
    EXPECT_EQ(host->notice, QStringLiteral("未能可靠拼接，保留这一屏"));
}

// A grab or a match that completes after the session was deleted reaches nothing.
TEST_F(CaptureSessionTest, CompletionsAfterTheSessionWasDeletedReachNothing)
{
    for (const bool offMain : {false, true}) {
        SCOPED_TRACE(offMain ? "match" : "grab");
        open(barredPage(60, 40));
        space();
        host->holdCompletions = true;
        const int runsBefore = host->offMainRuns;
        ASSERT_TRUE(runUntil([&] { return !host->held.isEmpty(); }, 5));
        if (offMain) {
            host->held.takeFirst()(); // the grab: its frame is matched off the main thread
            ASSERT_EQ(host->offMainRuns, runsBefore + 1);
            ASSERT_EQ(host->held.size(), 1);
        }
        session.reset();
        const int grabs = host->grabs;
        for (const auto& done : std::exchange(host->held, {})) {
            done();
        }
        clock->advance(5);
        EXPECT_EQ(host->grabs, grabs);
        EXPECT_EQ(host->deliveries, 0);
        EXPECT_EQ(host->finishes, 0);
    }
}

TEST_F(CaptureSessionTest, AFailedGrabDeliversWhatWasJoined)
{
    open(barredPage(60, 40));
    host->failingGrab = 6;
    space();
    ASSERT_TRUE(runUntil([&] { return host->deliveries == 1; }));
    EXPECT_EQ(host->deliveredText, QStringLiteral("滚动中断，保留已捕获内容：无法截取屏幕"));
    EXPECT_EQ(host->notice, host->deliveredText);
    EXPECT_GT(host->delivered.height(), 400);
    EXPECT_EQ(host->finishes, 1);
}

// A picked window's long image is styled like a window capture, and the text gives the styled
// size; a styling that fails delivers the joined image as it is.
TEST_F(CaptureSessionTest, AWindowsLongImageIsStyledOrDeliveredPlain)
{
    for (const bool failing : {false, true}) {
        session.reset();
        open(barredPage(60, 40, 400, 1200));
        session.reset();
        const auto style = [failing](const QImage& image) -> QImage {
            if (failing) {
                throw std::runtime_error("no styling");
            }
            QImage framed(image.width() + 40, image.height() + 40, QImage::Format_ARGB32_Premultiplied);
            framed.fill(Qt::transparent);
            return framed;
        };
        session = std::make_unique<CaptureSession>(*host, host->view.frame(0), QRectF(100, 100, 480, 400), style);
        session->start();
        clock->advance(0.5);
        space();
        ASSERT_TRUE(runUntil([&] { return host->toasts.contains(kBottom); }));
        session->requests().stop = true;
        ASSERT_TRUE(runUntil([&] { return host->deliveries == 1; }));
        const QSize joined = host->view.longImage(host->view.maxScroll()).size();
        EXPECT_EQ(host->delivered.size(), failing ? joined : joined + QSize(40, 40)) << failing;
        EXPECT_TRUE(host->deliveredText.startsWith(
            QStringLiteral("长图 %1 × %2").arg(host->delivered.width()).arg(host->delivered.height())))
            << host->deliveredText.toStdString();
    }
}

// Without XTest no wheel can be made: Space leaves the capture paused and says why, each time,
// and what was captured can still be finished.
TEST_F(CaptureSessionTest, WithoutWheelInputStaysPausedAndSaysWhy)
{
    const QString why = QStringLiteral("无法自动滚动：X 服务器缺少 XTest 扩展");
    wheel->scrollable = false;
    open(barredPage(0, 0));
    space();
    ASSERT_TRUE(runUntil([&] { return host->toasts.count(why) == 1; }));
    clock->advance(2);
    EXPECT_TRUE(session->paused());
    EXPECT_TRUE(host->lastPaused);
    EXPECT_EQ(host->wheels, 0);
    space();
    ASSERT_TRUE(runUntil([&] { return host->toasts.count(why) == 2; }));
    session->requests().stop = true;
    ASSERT_TRUE(runUntil([&] { return host->deliveries == 1; }));
    EXPECT_EQ(session->frames(), 1);
}

// The limits finish the capture with a notice: 120 frames of a narrow page, or 32,000 rows.
TEST_F(CaptureSessionTest, TheFrameAndHeightLimitsFinish)
{
    struct Case {
        int frameHeight, pageHeight;
        QString reason;
    };
    for (const Case& c : {Case{400, 24000, QStringLiteral("已达到 120 帧上限")},
                          Case{800, 40000, QStringLiteral("已达到 32000 像素上限")}}) {
        SCOPED_TRACE(c.reason.toStdString());
        ScrollView view{PageBuilder(160, 9).text(4000).build().copy(0, 0, 160, c.pageHeight), {}, {}, c.frameHeight};
        open(view);
        host->speed = 3;
        space();
        ASSERT_TRUE(runUntil([&] { return host->deliveries == 1; }, 600));
        EXPECT_TRUE(host->deliveredText.endsWith(c.reason)) << host->deliveredText.toStdString();
        EXPECT_EQ(host->notice, host->deliveredText);
        EXPECT_LE(host->delivered.height(), CaptureSession::kHeightLimit);
    }
}

// A speed change during the settle wait ends it: no frame for that step, and the next step
// has the new speed's size.
TEST_F(CaptureSessionTest, ASpeedChangeMidSettleSkipsTheFrame)
{
    open(barredPage(0, 0));
    host->speed = 0;
    space();
    ASSERT_TRUE(runUntil([&] { return host->wheels == 1; }));
    const int grabs = host->grabs;
    clock->advance(0.1); // inside the 420 ms settle wait
    host->speed = 3;
    session->requests().speedChanged = true;
    clock->advance(0.03);
    EXPECT_FALSE(session->requests().speedChanged);
    ASSERT_TRUE(runUntil([&] { return host->wheels == 2; }));
    EXPECT_EQ(host->grabs, grabs);
    EXPECT_EQ(wheel->wheels[1].points, vq::scroll::singleEventPoints(vq::scroll::stepPoints(3, 400)));
    EXPECT_EQ(session->misses(), 0);
}

} // namespace
