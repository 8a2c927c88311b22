/*
 * Runs the capture controller against fakes for the screens, the screen capture, the clipboard,
 * the clock and the withdrawal of windows. A capture takes the program's own windows off the
 * screen, takes the picture on a worker, encodes it as PNG for the clipboard and passes it to the
 * shelf, whose answer decides what the toast, the island or the editor shows. Region captures stop
 * at the selection overlay instead. The doubles record what reaches them. Tests that must act
 * between two steps replace the worker with a list of jobs and run them by hand; the others use
 * settle to let everything through.
 */
#include "capture/CaptureController.h"
#include "capture/CaptureFlash.h"
#include "capture/ScreenClearance.h"
#include "foundation/AppFeedback.h"
#include "foundation/PermissionAlert.h"
#include "platform/FakeClipboard.h"
#include "platform/FakeClock.h"
#include "platform/FakeScreenCapture.h"
#include "platform/FakeScreens.h"
#include "platform/FakeWindowWithdrawal.h"
#include "support/TempHome.h"

#include <QCoreApplication>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>

using namespace vq;
using namespace vq::capture;
namespace p = vq::platform;

namespace {

// Answers the controller's questions from plain fields that a test sets, and counts or lists the
// calls it gets.
struct Host : CaptureHost {
    bool colorPicking = false;
    bool aboutVisible = false;
    bool editorVisible = false;
    // The same number as the window that SetUp puts into the capture content, so it can show up in
    // the excluded list.
    QSet<quint32> own{77};
    int orderedOut = 0, activations = 0, arrowRestores = 0, overlaysShown = 0;
    bool overlaysOpen = false;
    QList<QString> alerts;
    QList<QString> stopCalls;
    QString stopAnswer; // which step of stop reports a running activity
    // Tests hide a real widget here, so that a window of the program leaves the screen in the
    // middle of starting a capture.
    std::function<void()> onDismissPopup;

    bool isColorPicking() const override { return colorPicking; }
    bool isAboutOrFeedbackVisible() const override { return aboutVisible; }
    QSet<quint32> ownWindowNumbers() const override { return own; }
    bool editorWindowVisible() const override { return editorVisible; }
    void orderOutEditorAndComparison() override { ++orderedOut; }
    void dismissPopup() override
    {
        if (onDismissPopup) {
            onDismissPopup();
        }
    }
    void activatePreviousApplication() override { ++activations; }
    bool presentSelectionOverlay(const QList<CapturedScreen>&, foundation::CaptureMode) override
    {
        ++overlaysShown;
        overlaysOpen = true;
        return true;
    }
    QList<QList<QList<TargetWindow>>> windowsPresented;
    void presentOverlayWindows(const QList<QList<TargetWindow>>& windows) override { windowsPresented.append(windows); }
    // Tells whether overlays were open and closes them, so a second call returns false.
    bool closeOverlays() override { return std::exchange(overlaysOpen, false); }
    void restoreArrowCursorIfCrosshair() override { ++arrowRestores; }
    // Records that the step was asked and claims a running activity when the name matches. With
    // stopAnswer empty no step matches, which stands for nothing running.
    bool step(const QString& name)
    {
        stopCalls.append(name);
        return stopAnswer == name;
    }
    bool cancelTimedStaging() override { return step("staging"); }
    bool cancelCountdown() override { return step("countdown"); }
    bool requestScrollCancel() override { return step("scroll"); }
    bool finishRecorderInSetup() override { return step("recorder"); }
    bool cancelColorPicking() override { return step("color"); }
    void showFailureAlert(const QString& message) override { alerts.append(message); }
};

// Keeps each accepted capture at once but holds the answer back until answerAll, so tests can look
// at the time between the two.
struct Shelf : CaptureShelf {
    bool enabled = true, visible = false, paused = false, suspended = false;
    int endSuspensions = 0, quieted = 0;
    struct Taken {
        QImage image;
        std::optional<QByteArray> png;
        bool quiet = false;
    };
    QList<Taken> taken;
    // How the captures are answered: kept under a new record's id unless set otherwise.
    shelf::CaptureArrivalOutcome answer{true, {}, 0, false, {}};
    QList<QUuid> kept;
    QList<std::function<void()>> answers; // handed over by answerAll, as the shelf does later

    bool isShelfEnabled() const override { return enabled; }
    bool isWindowVisible() const override { return visible; }
    void suspend() override { suspended = true; }
    void endSuspension() override
    {
        suspended = false;
        ++endSuspensions;
    }
    bool isPaused() const override { return paused; }
    void unpause() override { paused = false; }
    void acceptCapture(const QImage& image, const std::optional<QByteArray>& png, bool quiet,
                       std::function<void(const shelf::CaptureArrivalOutcome&)> done) override
    {
        EXPECT_FALSE(paused) << "the shelf is un-paused before it takes the capture";
        taken.append({image, png, quiet});
        // The answer is copied now, so changing it later doesn't affect captures already accepted.
        // A kept capture gets a fresh id, also noted in kept for comparison.
        shelf::CaptureArrivalOutcome outcome = answer;
        if (outcome.kept) {
            outcome.id = QUuid::createUuid();
            kept.append(outcome.id);
        }
        answers.append([done = std::move(done), outcome] { done(outcome); });
    }
    void answerAll()
    {
        while (!answers.isEmpty()) {
            // Taken off the list before it runs, so an answer that leads to another capture can
            // add to the list meanwhile.
            answers.takeFirst()();
        }
    }
    void quietForIsland() override { ++quieted; }
};

// Lists each toast with its duration and remembers that one is up until a capture hides it.
struct Toast : CaptureToastTarget {
    QList<QPair<QString, double>> shown;
    bool visible = false;
    void show(const QString& text, double seconds, const std::optional<QRectF>&) override
    {
        shown.append({text, seconds});
        visible = true;
    }
    // Reports whether a toast was up and takes it down in the same step, so it answers true once
    // for each toast shown.
    bool hideForCapture() override { return std::exchange(visible, false); }
};

struct Island : CaptureIsland {
    int cleared = 0;
    bool hidden = false;
    void setHiddenForCapture(bool h) override { hidden = h; }
    QList<QString> titles;
    QImage thumbnail;
    void clearEmptyShelf() override { ++cleared; }
    void confirmTimedCapture(const QUuid&, const QImage& t, const QString& title, const p::ScreenRef&) override
    {
        titles.append(title);
        thumbnail = t;
    }
};

struct Editor : CaptureEditorHost {
    bool open = false;
    int closed = 0;
    QList<EditorOpenRequest> opened;
    bool hasOpenEditor() const override { return open; }
    void closeEditor() override
    {
        open = false;
        ++closed;
    }
    void openEditor(const EditorOpenRequest& r) override
    {
        opened.append(r);
        open = true;
    }
};

// Gives each pixel a colour from its position, for example (3, 2, 6) at x 3, y 2, so a shifted or
// mirrored picture doesn't compare equal.
QImage pattern(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
        }
    }
    return image;
}

} // namespace

class Capture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The second display is at y 0 here but at y 150 in the capture content below, which is
        // 300 - 150. Code that mixed the two kinds of coordinates would get a different rectangle.
        screens->setScreens(
            {p::FakeScreens::display(11, {0, 0, 400, 300}, 1.0), p::FakeScreens::display(22, {400, 0, 200, 150}, 1.0)});
        screens->setMouseLocation({450, 50}); // on the second display
        p::ShareableContent content;
        content.displays = {p::CaptureDisplay{11, "A", QRect(0, 0, 400, 300)},
                            p::CaptureDisplay{22, "B", QRect(400, 150, 200, 150)}};
        // A window of this very process, on the screen, for the pictures to leave out.
        p::CaptureWindow own;
        own.windowID = 77;
        own.onScreen = true;
        own.owner = p::CaptureWindowOwner{QCoreApplication::applicationPid(), "vorquell"};
        content.windows = {own};
        capture->setContent(content);
        capture->setImage(11, pattern({400, 300}));
        // Mirrored, so that a picture of the second display can't be mistaken for the same-sized
        // corner of the first.
        capture->setImage(22, pattern({200, 150}).mirrored());
        // Runs the worker's jobs within the call. Tests about what happens during the work replace
        // this with a list.
        controller.setOffMainRunner([](std::function<void()> job) { job(); });
        // The panels draw nothing, yet the flash still counts them, which lets tests ask whether a
        // marquee is up.
        controller.flash().setPanelFactory([](auto...) { return std::make_unique<NullPanel>(); });
    }

    struct NullPanel : FlashPanel {
        void show() override {}
        void fadeOut(double) override {}
        void orderOut() override {}
    };

    // Lets queued results and due clock work run until nothing is left.
    void settle()
    {
        // Several rounds, because each source feeds the others: a queued result can schedule clock
        // work, that can reach the shelf, and the shelf's answer can queue more.
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            clock->runDue();
            shelf.answerAll();
        }
    }

    // A full-screen capture with the menu on the screen, closed by the capture itself: the
    // picture then waits for the menu to leave.
    void startFullScreenOverMenu(QWidget& menu)
    {
        menu.show();
        // The hook refers to the widget, so the menu has to outlive every capture started while
        // the hook is set.
        host.onDismissPopup = [&menu] { menu.hide(); };
        controller.startCapture(foundation::CaptureRequest(foundation::CaptureMode::full));
        settle();
    }

    // Delivers and lets the shelf's answer come back.
    void deliver(const CaptureDelivery& d)
    {
        controller.deliverCapture(d);
        settle();
    }

    // A small picture of 40 by 30, ready to deliver without a capture; quiet marks the kind that
    // the island confirms.
    CaptureDelivery delivery(bool quiet = false)
    {
        CaptureDelivery d;
        d.image = pattern({40, 30});
        d.caption = "caption";
        d.quiet = quiet;
        return d;
    }

    test::TempHome home;
    std::shared_ptr<p::FakeClock> clock = std::make_shared<p::FakeClock>();
    std::shared_ptr<p::FakeScreens> screens = std::make_shared<p::FakeScreens>();
    std::shared_ptr<p::FakeScreenCapture> capture = std::make_shared<p::FakeScreenCapture>();
    std::shared_ptr<p::FakeClipboard> clipboard = std::make_shared<p::FakeClipboard>();
    // The guards install the fakes as the current services. They come before the controller so
    // that it finds the fakes from its construction on.
    p::ScopedService<p::Clock> g1{clock};
    p::ScopedService<p::Screens> g2{screens};
    p::ScopedService<p::ScreenCapture> g3{capture};
    p::ScopedService<p::Clipboard> g4{clipboard};
    std::shared_ptr<p::FakeWindowWithdrawal> withdrawal = std::make_shared<p::FakeWindowWithdrawal>();
    p::ScopedService<p::WindowWithdrawal> g5{withdrawal};
    Host host;
    Shelf shelf;
    Toast toast;
    Island island;
    Editor editor;
    // Declared last, hence destroyed first: it refers to the host and points to the four targets,
    // which must outlive it.
    CaptureController controller{host, DeliveryTargets{&shelf, &toast, &island, &editor}};
};

TEST_F(Capture, FullScreenDeliversTheDisplayUnderThePointer)
{
    controller.startCapture(foundation::CaptureRequest(foundation::CaptureMode::full));
    // Both hold before any event is processed, so a second request is refused right away and the
    // shelf is out of the way before the picture.
    EXPECT_TRUE(controller.busy());
    EXPECT_TRUE(shelf.suspended);
    settle();
    EXPECT_FALSE(controller.busy());
    ASSERT_EQ(shelf.taken.size(), 1);
    // The decoded picture is brought back to RGB32, because QImage's comparison takes the format
    // into account. The mirrored pattern shows that it is the second display's.
    const QImage stored = QImage::fromData(*clipboard->read("image/png"), "PNG");
    EXPECT_EQ(stored.convertToFormat(QImage::Format_RGB32), pattern({200, 150}).mirrored());
    EXPECT_EQ(shelf.taken[0].png, clipboard->read("image/png")) << "the shelf gets the PNG made already";
    EXPECT_FALSE(shelf.taken[0].quiet);
    EXPECT_EQ(clipboard->servedWrites(), 1) << "a paste of the capture does not wait for the main thread";
    EXPECT_EQ(capture->requests().last().excluded, QList<quint32>{77});
    EXPECT_EQ(controller.lastAnchor(), QRectF(400, 0, 200, 150));
    EXPECT_EQ(toast.shown, (QList<QPair<QString, double>>{{"已截图，可直接粘贴到输入框", 1.5}}));
    EXPECT_EQ(host.activations, 1);
    EXPECT_EQ(controller.flash().flashGeneration(), 1);
    EXPECT_FALSE(shelf.suspended);
}

// The display is the one under the pointer when the key was pressed: the pointer moving on while
// the program's windows leave the screen does not change it.
TEST_F(Capture, FullScreenTakesTheDisplayUnderThePointerAtThePress)
{
    QWidget menu;
    startFullScreenOverMenu(menu);
    // The picture hasn't been taken yet: the controller waits for the menu to leave, which gives
    // the test time to move the pointer.
    ASSERT_EQ(withdrawal->pendingCount(), 1);
    screens->setMouseLocation({100, 100}); // on the first display
    withdrawal->finish();
    settle();
    ASSERT_EQ(shelf.taken.size(), 1);
    EXPECT_EQ(shelf.taken[0].image, pattern({200, 150}).mirrored());
    EXPECT_EQ(controller.lastAnchor(), QRectF(400, 0, 200, 150));
}

// Work off the main thread can outlast the controller (a quit during a capture): what it hands
// back then reaches nothing, be it a picture, its PNG or the shelf's answer.
TEST_F(Capture, ResultsArrivingAfterTheControllerIsGoneReachNothing)
{
    QList<std::function<void()>> jobs;
    // A separate controller, so the test can destroy it while its work is still in the list.
    auto gone = std::make_unique<CaptureController>(host, DeliveryTargets{&shelf, &toast, &island, &editor});
    gone->setOffMainRunner([&jobs](std::function<void()> job) { jobs.append(std::move(job)); });
    gone->flash().setPanelFactory([](auto...) { return std::make_unique<NullPanel>(); });
    gone->deliverCapture(delivery());
    gone->startCapture(foundation::CaptureRequest(foundation::CaptureMode::full));
    QCoreApplication::processEvents();
    clock->runDue(); // the shelf has not answered yet
    ASSERT_EQ(jobs.size(), 1) << "the picture";
    ASSERT_EQ(shelf.taken.size(), 1) << "the delivery went to the shelf";
    // Two things are outstanding now: the job that takes the picture and the shelf's answer to the
    // delivery.
    gone.reset();
    int ran = 0;
    // The picture's job adds the one for its PNG, so the loop goes round twice even without a
    // controller. Settling after each job brings in late results and the shelf's held-back answer.
    while (!jobs.isEmpty()) {
        jobs.takeFirst()();
        ++ran;
        settle();
    }
    EXPECT_EQ(ran, 2) << "the picture's PNG too";
    EXPECT_EQ(shelf.taken.size(), 1);
    EXPECT_TRUE(toast.shown.isEmpty());
    EXPECT_TRUE(editor.opened.isEmpty());
}

TEST_F(Capture, SecondRequestWhileBusyAndColourPickingAreIgnored)
{
    controller.startCapture(foundation::CaptureRequest(foundation::CaptureMode::full));
    // A new operation gets a new id, so the unchanged id below shows that the second request
    // didn't replace the first.
    const QUuid first = controller.captureOperationID();
    controller.startCapture(foundation::CaptureRequest(foundation::CaptureMode::region));
    EXPECT_EQ(controller.captureOperationID(), first);
    settle();
    EXPECT_EQ(capture->contentRequests(), 1);

    host.colorPicking = true;
    controller.startCapture(foundation::CaptureRequest(foundation::CaptureMode::region));
    EXPECT_FALSE(controller.busy());

    // A delayed request is the timed capture's: taking it at once would lose its countdown.
    host.colorPicking = false;
    controller.startCapture(foundation::CaptureRequest::timed(foundation::CaptureMode::full, 3));
    EXPECT_FALSE(controller.busy());
    settle();
    EXPECT_EQ(capture->contentRequests(), 1);
}

TEST_F(Capture, PictureWaitsForTheServerOnlyWhenOwnWindowsWereOnScreen)
{
    // A region capture ends at the overlay, so overlaysShown counts the pictures taken: 1 here,
    // then one more in each of the four cases below. The stop between them is needed because the
    // controller stays busy while the overlay is open.
    controller.startCapture(foundation::CaptureRequest(foundation::CaptureMode::region));
    clock->runDue();
    EXPECT_EQ(capture->contentRequests(), 1) << "no wait without windows on the screen";
    EXPECT_TRUE(withdrawal->watched().isEmpty());
    settle();
    controller.stop();

    // The menu on the screen, closed by the capture itself (the hot key, a double click).
    QWidget menu;
    menu.show();
    const quint64 menuID = menu.windowHandle()->winId();
    host.onDismissPopup = [&menu] { menu.hide(); };
    island.hidden = false;
    controller.startCapture(foundation::CaptureRequest(foundation::CaptureMode::region));
    settle();
    // Still the count of the first capture: this one has hidden the menu but not yet taken its
    // picture.
    EXPECT_EQ(host.overlaysShown, 1) << "the picture waits for the server's word";
    ASSERT_EQ(withdrawal->pendingCount(), 1);
    EXPECT_TRUE(withdrawal->watched().last().contains(menuID)) << "watched before it was hidden";
    EXPECT_TRUE(withdrawal->hidden().last().contains(menuID));
    EXPECT_EQ(withdrawal->bounds().last(), ScreenClearance::kBounds);
    EXPECT_TRUE(island.hidden) << "the island is off the screen for the picture";
    withdrawal->finish();
    settle();
    EXPECT_EQ(host.overlaysShown, 2);
    EXPECT_FALSE(island.hidden) << "and back once the picture is taken";
    controller.stop();

    // Closed by its own row a moment before the capture starts: still waited for.
    host.onDismissPopup = nullptr;
    menu.show();
    menu.hide();
    controller.startCapture(foundation::CaptureRequest(foundation::CaptureMode::region));
    // The menu was hidden before the request, so looking at visible windows alone would miss it;
    // the server may still be showing it.
    settle();
    EXPECT_EQ(withdrawal->pendingCount(), 1);
    EXPECT_TRUE(withdrawal->hidden().last().contains(menuID));
    withdrawal->finish();
    settle();
    EXPECT_EQ(host.overlaysShown, 3);
    controller.stop();

    // Long gone, it is not.
    clock->advance(1.0);
    // The watched list keeps growing through the test, so the check is that this capture adds
    // nothing to it.
    const qsizetype watches = withdrawal->watched().size();
    controller.startCapture(foundation::CaptureRequest(foundation::CaptureMode::region));
    settle();
    EXPECT_EQ(withdrawal->watched().size(), watches);
    EXPECT_EQ(host.overlaysShown, 4);
    controller.stop();

    // A window that stays (the About window keeps the others) is not waited for.
    host.aboutVisible = true;
    menu.show();
    controller.startCapture(foundation::CaptureRequest(foundation::CaptureMode::region));
    settle();
    EXPECT_EQ(withdrawal->pendingCount(), 0);
    EXPECT_EQ(host.overlaysShown, 5);
    controller.stop();
}

TEST_F(Capture, WindowManagerHoldingOwnWindowsPastTheBoundRefusesThePicture)
{
    QWidget menu;
    host.onDismissPopup = [&menu] { menu.hide(); };
    island.hidden = false;
    // The second value of the outcome separates the two cases: at 0 no frame is left and the
    // picture is taken, at 1 a frame is still there and the capture is refused.
    struct Case {
        const char* name;
        p::WithdrawalOutcome outcome;
        bool pictureTaken;
    };
    // Frames unmapped but no repaint seen: the screen is right as it is. A frame still mapped
    // would be in the picture.
    const Case cases[] = {
        {"gone, no repaint seen", {false, 0, 1, 0.15, {}}, true},
        {"frame still mapped", {false, 1, 1, 2.0, {}}, false},
    };
    for (const Case& c : cases) {
        // Read anew in each round: the first case adds one overlay and the second must add none.
        const qsizetype requests = host.overlaysShown;
        host.alerts.clear();
        menu.show();
        controller.startCapture(foundation::CaptureRequest(foundation::CaptureMode::region));
        settle();
        ASSERT_EQ(withdrawal->pendingCount(), 1) << c.name;
        withdrawal->finish(c.outcome);
        settle();
        EXPECT_EQ(host.overlaysShown, requests + (c.pictureTaken ? 1 : 0)) << c.name;
        // The island comes back after a refusal as well as after a picture.
        EXPECT_FALSE(island.hidden) << c.name;
        if (c.pictureTaken) {
            EXPECT_TRUE(host.alerts.isEmpty()) << c.name;
            controller.stop();
        } else {
            // A refused capture ends by itself, so this branch needs no stop before the next
            // round.
            EXPECT_FALSE(controller.busy()) << c.name;
            EXPECT_FALSE(shelf.suspended) << c.name;
            EXPECT_EQ(
                host.alerts,
                QList<QString>{"截图失败：窗口管理器没有及时收起 Vorquell 的窗口，为免把它们拍进去，这次没有截图。"})
                << c.name;
        }
    }
}

TEST_F(Capture, CancelledWhileWaitingForTheServerTakesNoPicture)
{
    QWidget menu;
    startFullScreenOverMenu(menu);
    ASSERT_EQ(withdrawal->pendingCount(), 1);
    controller.cancelRunningOperation();
    EXPECT_FALSE(controller.busy());
    EXPECT_FALSE(island.hidden);
    // The server's word comes after the cancel; it must find the operation ended and ask for no
    // picture.
    withdrawal->finish();
    settle();
    EXPECT_TRUE(capture->requests().isEmpty());
}

TEST_F(Capture, FeedbackOfTheLastCaptureLeavesTheScreenBeforeTheNextPicture)
{
    controller.startCapture(foundation::CaptureRequest(foundation::CaptureMode::full));
    settle();
    ASSERT_TRUE(toast.visible);
    ASSERT_EQ(controller.flash().panelCount(), 1) << "the marquee of the first capture is still up";

    // Both start with values that fail the checks, so the test can't pass if the hook is never
    // called.
    bool toastInPicture = true;
    qsizetype flashPanelsInPicture = -1;
    capture->setDuringScreenshot([&] {
        toastInPicture = toast.visible;
        flashPanelsInPicture = controller.flash().panelCount();
    });
    controller.startCapture(foundation::CaptureRequest(foundation::CaptureMode::full));
    settle();
    ASSERT_EQ(capture->requests().size(), 2);
    EXPECT_FALSE(toastInPicture);
    EXPECT_EQ(flashPanelsInPicture, 0);
    EXPECT_EQ(toast.shown.size(), 2);
    // Counted in steps: 1 for the first marquee, 2 for its dismissal before the second picture, 3
    // for the second marquee. A delayed step of an older generation is dropped.
    EXPECT_EQ(controller.flash().flashGeneration(), 3) << "the first marquee's delayed steps are void";
}

TEST_F(Capture, AboutWindowKeepsOwnWindowsAndExcludesOnlyListedOnes)
{
    host.aboutVisible = true;
    shelf.visible = true;
    controller.startCapture(foundation::CaptureRequest(foundation::CaptureMode::region));
    // With the About window up, the capture leaves the program's windows where they are and
    // doesn't suspend the shelf.
    EXPECT_EQ(host.orderedOut, 0);
    EXPECT_FALSE(shelf.suspended);
    EXPECT_EQ(clock->pendingCount(), 1);
    clock->runDue(); // no wait: the About window's case never waits
    settle();
    EXPECT_EQ(capture->requests().last().excluded, QList<quint32>{77});
    // The window itself stays in the capture content. It is no longer left out of the picture
    // because the host doesn't list it, so the host's list decides and not the owner of the
    // window.
    host.own = {};
    controller.stop();
    controller.startCapture(foundation::CaptureRequest(foundation::CaptureMode::region));
    settle();
    EXPECT_EQ(capture->requests().last().excluded, QList<quint32>{});
}

// The overlay opens on the pictures alone; the windows it can pick are listed once its first
// frame is out (their round trips would hold it up) and come to it per display; nothing comes to
// an overlay a stop has closed.
TEST_F(Capture, TheWindowsAreListedAfterTheOverlaysFirstFrame)
{
    p::ShareableContent content = capture->shareableContent();
    p::CaptureWindow other;
    other.windowID = 5;
    other.onScreen = true;
    other.pixelFrame = QRect(420, 160, 100, 80); // on the second display
    other.owner = p::CaptureWindowOwner{999, "other"};
    content.windows.append(other);
    capture->setContent(content);
    // Window 5 comes before the program's own 77 in the stacking order.
    capture->setWindowOrder({5, 77});
    // Counted from here, as later checks look at what this one capture asks for.
    const int before = capture->contentRequests();
    controller.startCapture(foundation::CaptureRequest(foundation::CaptureMode::region));
    settle();
    EXPECT_EQ(host.overlaysShown, 1);
    EXPECT_EQ(capture->contentRequests() - before, 1) << "the pictures ask only for the displays' content";
    EXPECT_TRUE(host.windowsPresented.isEmpty());
    controller.overlayShown();
    settle();
    ASSERT_EQ(host.windowsPresented.size(), 1);
    const QList<QList<TargetWindow>>& windows = host.windowsPresented[0];
    // One list for each display, in their order, so a display without windows still has an empty
    // one.
    ASSERT_EQ(windows.size(), 2);
    EXPECT_TRUE(windows[0].isEmpty());
    ASSERT_EQ(windows[1].size(), 1);
    EXPECT_EQ(windows[1][0].windowID, 5u);
    // Relative to the second display, whose content starts at (400, 150): 420 - 400 is 20 and 160
    // - 150 is 10.
    EXPECT_EQ(windows[1][0].frame, QRectF(20, 10, 100, 80));
    controller.overlayShown(); // once per capture
    settle();
    EXPECT_EQ(host.windowsPresented.size(), 1);
    controller.stop();

    controller.startCapture(foundation::CaptureRequest(foundation::CaptureMode::region));
    settle();
    controller.stop();
    // The overlay's word arrives after the stop. The overlay count of 2 below shows that this
    // capture had got as far as opening it.
    controller.overlayShown();
    settle();
    EXPECT_EQ(host.overlaysShown, 2);
    EXPECT_EQ(host.windowsPresented.size(), 1);
}

// Esc (the overlay ends the operation) or a stop while the windows are being listed: the listing
// asks the server nothing more, and nothing reaches the closed overlay.
TEST_F(Capture, TheWindowListingStopsWhenTheOverlayGoes)
{
    // The two ways an overlay can go while the listing runs; both must stop it in the same way.
    const std::function<void(CaptureController&)> ends[] = {
        [](CaptureController& c) { c.endCaptureOperation(); },
        [](CaptureController& c) { c.stop(); },
    };
    for (const auto& end : ends) {
        host.windowsPresented.clear();
        const int stoppedBefore = capture->stoppedContentRequests();
        const int ordersBefore = capture->windowOrderRequests();
        controller.startCapture(foundation::CaptureRequest(foundation::CaptureMode::region));
        settle();
        ASSERT_TRUE(controller.busy());
        // Ends the operation from inside the listing's own request for the content, between its
        // first question and the one about the stacking.
        capture->setDuringContent([&] { end(controller); });
        controller.overlayShown();
        settle();
        // The hook must go before the next round or the capture after the loop, whose listing it
        // would end too.
        capture->setDuringContent(nullptr);
        EXPECT_EQ(capture->stoppedContentRequests() - stoppedBefore, 1) << "the listing was not told to stop";
        EXPECT_EQ(capture->windowOrderRequests(), ordersBefore) << "the stacking was asked for after the end";
        EXPECT_TRUE(host.windowsPresented.isEmpty());
        EXPECT_FALSE(controller.busy());
    }
    // The next capture lists its windows again.
    controller.startCapture(foundation::CaptureRequest(foundation::CaptureMode::region));
    settle();
    controller.overlayShown();
    settle();
    EXPECT_EQ(host.windowsPresented.size(), 1);
}

TEST_F(Capture, StopDuringTheSnapshotEndsTheOperationWithoutOverlay)
{
    // The stop comes from inside the screenshot call, so the picture still returns to an operation
    // that has already ended.
    capture->setDuringScreenshot([&] { controller.stop(); });
    controller.startCapture(foundation::CaptureRequest(foundation::CaptureMode::region));
    settle();
    EXPECT_EQ(host.overlaysShown, 0);
    EXPECT_FALSE(controller.busy());
    EXPECT_EQ(host.arrowRestores, 1);
    // At least once, since both the stop and the returning picture may end the suspension.
    EXPECT_GE(shelf.endSuspensions, 1);
}

TEST_F(Capture, StopCancelsOnlyTheFirstRunningActivity)
{
    // Each row gives the activity that is running, the steps asked up to it, and whether the
    // controller then counts as cancelled. The steps come in a fixed order and the first that
    // answers true ends the search: with "scroll" running, the recorder and colour picking are not
    // asked.
    struct Case {
        QString running;
        QList<QString> asked;
        bool cancels;
    } cases[] = {
        {"staging", {"staging"}, false},
        {"countdown", {"staging", "countdown"}, false},
        {"scroll", {"staging", "countdown", "scroll"}, true},
        {"recorder", {"staging", "countdown", "scroll", "recorder"}, false},
        {"color", {"staging", "countdown", "scroll", "recorder", "color"}, false},
        {"", {"staging", "countdown", "scroll", "recorder", "color"}, true},
    };
    for (const Case& c : cases) {
        // A new controller for each case, so the cancelled state of one doesn't carry over. No
        // delivery targets are needed, as nothing is captured.
        CaptureController fresh(host, DeliveryTargets{});
        host.stopCalls.clear();
        host.stopAnswer = c.running;
        const QUuid before = fresh.captureOperationID();
        fresh.stop();
        EXPECT_EQ(host.stopCalls, c.asked) << c.running.toStdString();
        EXPECT_EQ(fresh.cancelled(), c.cancels) << c.running.toStdString();
        // The id changes when none of the five activities was running; otherwise that activity's
        // own cancel is enough and the operation stays.
        EXPECT_EQ(fresh.captureOperationID() != before, c.running.isEmpty()) << c.running.toStdString();
    }
}

TEST_F(Capture, FailuresShowTheirAlerts)
{
    QList<foundation::PermissionAlertContent> permissionAlerts;
    // Takes the place of the permission dialog, which would wait for a user, and answers Later
    // each time.
    foundation::setPermissionAlertRunner([&](const foundation::PermissionAlertContent& c) {
        permissionAlerts.append(c);
        return foundation::PermissionAlertChoice::Later;
    });
    // An ordinary error reaches the host's failure alert with its own text.
    capture->setScreenshotError(p::PlatformError("x", 3, "server gone"));
    controller.startCapture(foundation::CaptureRequest(foundation::CaptureMode::full));
    settle();
    EXPECT_EQ(host.alerts, QList<QString>{"截图失败：server gone"});
    EXPECT_FALSE(controller.busy());

    // This domain and code mean that the user declined the recording, so the permission alert
    // appears instead of the general one.
    capture->setScreenshotError(
        p::PlatformError(p::kScreenCaptureStreamErrorDomain, p::kScreenCaptureUserDeclinedCode, "declined"));
    controller.startCapture(foundation::CaptureRequest(foundation::CaptureMode::region));
    settle();
    ASSERT_EQ(permissionAlerts.size(), 1);
    EXPECT_EQ(permissionAlerts[0].message, "需要重新允许屏幕录制权限");

    capture->setPermission(false);
    controller.startCapture(foundation::CaptureRequest(foundation::CaptureMode::region));
    // Checked without settling: a missing permission ends the request within the call itself.
    EXPECT_FALSE(controller.busy());
    EXPECT_EQ(capture->permissionRequests(), 1);
    ASSERT_EQ(permissionAlerts.size(), 2);
    EXPECT_EQ(permissionAlerts[1].message, "需要屏幕录制权限");
    // The runner refers to a list local to this test, so it must be removed before the list is
    // gone.
    foundation::setPermissionAlertRunner({});
}

TEST_F(Capture, CancelWhileEncodingDeliversNothing)
{
    clipboard->setServesOffMain(true);
    // Something copied earlier, which a cancelled capture must leave alone.
    clipboard->setExternalContents({{"text/plain", "kept"}});
    QList<std::function<void()>> jobs;
    controller.setOffMainRunner([&](std::function<void()> job) { jobs.append(std::move(job)); });
    controller.startCapture(foundation::CaptureRequest(foundation::CaptureMode::full));
    settle();
    ASSERT_EQ(jobs.size(), 1);
    jobs.takeFirst()(); // the picture; it starts the encoding at once
    // The list is empty between the two checks, so this one is the encoding that the picture's job
    // has added.
    ASSERT_EQ(jobs.size(), 1);
    settle();
    controller.cancelRunningOperation();
    // Passes the moment at which a slow encoding would get its marquee, to show that the cancel
    // has voided that step too.
    clock->advance(CaptureController::kEffectWaitForPNG);
    EXPECT_EQ(controller.flash().flashGeneration(), 0) << "a cancelled capture shows no marquee";
    // The encoding still runs to its end after the cancel; its result must reach neither the
    // clipboard nor the shelf.
    jobs.takeFirst()();
    settle();
    EXPECT_TRUE(jobs.isEmpty());
    EXPECT_TRUE(shelf.taken.isEmpty());
    EXPECT_FALSE(clipboard->read("image/png"));
    EXPECT_EQ(clipboard->read("text/plain"), "kept") << "the previous clipboard stays";
    EXPECT_EQ(clipboard->writeAttempts(), 0);
    EXPECT_FALSE(controller.busy());
    EXPECT_FALSE(shelf.suspended);
}

// The marquee and the capture sound wait for the PNG to reach the clipboard, so that their painting
// does not share the cores with its encoding; an encoding slower than the wait gets them at the
// wait's end, while it goes on, and once only.
TEST_F(Capture, TheMarqueeAndSoundWaitForThePNGAtMostTheirBound)
{
    clipboard->setServesOffMain(true);
    clipboard->setClaimsAhead(true);
    QList<std::function<void()>> jobs;
    controller.setOffMainRunner([&](std::function<void()> job) { jobs.append(std::move(job)); });
    auto& feedback = foundation::AppFeedback::shared();
    for (const bool slow : {false, true}) {
        SCOPED_TRACE(slow ? "slow encoding" : "quick encoding");
        // The feedback object is shared by the whole process, so sounds are counted as a
        // difference from here.
        const quint64 sounds = feedback.playRequestCount();
        controller.startCapture(foundation::CaptureRequest(foundation::CaptureMode::full));
        clock->advance(0.016); // an earlier capture's toast was up
        settle();
        ASSERT_EQ(jobs.size(), 1);
        jobs.takeFirst()(); // the picture
        settle();
        const int generation = controller.flash().flashGeneration(); // past the earlier marquee's dismissal
        // The quick case stops at half the bound, with no marquee yet; the slow one reaches the
        // bound and gets marquee and sound before its PNG exists.
        clock->advance(CaptureController::kEffectWaitForPNG * (slow ? 1.0 : 0.5));
        EXPECT_EQ(controller.flash().flashGeneration(), generation + (slow ? 1 : 0));
        EXPECT_EQ(feedback.playRequestCount(), sounds + (slow ? 1 : 0));
        ASSERT_EQ(jobs.size(), 1);
        jobs.takeFirst()(); // the PNG, handed over
        settle();
        // One marquee in both cases: the quick one gets it from the PNG's arrival, and the slow
        // one has had it and gets no second.
        EXPECT_EQ(controller.flash().flashGeneration(), generation + 1);
        EXPECT_EQ(feedback.playRequestCount(), sounds + 1);
        // Goes past the bound for the quick case too, whose waiting step must have been dropped
        // when the PNG arrived.
        clock->advance(CaptureController::kEffectWaitForPNG);
        EXPECT_EQ(controller.flash().flashGeneration(), generation + 1) << "the bound's end adds nothing";
        EXPECT_EQ(feedback.playRequestCount(), sounds + 1);
        EXPECT_FALSE(controller.busy());
        EXPECT_EQ(clipboard->read("image/png").has_value(), true);
    }
}

// The worker that encoded the PNG puts it on the clipboard before the main thread has even taken
// the picture in; the rest of the delivery follows on the main thread. A cancel that comes once
// the PNG is on the clipboard is too late: the capture is delivered whole, never half.
TEST_F(Capture, TheEncodingWorkerPutsThePNGOnTheClipboardAndALaterCancelIsTooLate)
{
    clipboard->setServesOffMain(true);
    QList<std::function<void()>> jobs;
    controller.setOffMainRunner([&](std::function<void()> job) { jobs.append(std::move(job)); });
    controller.startCapture(foundation::CaptureRequest(foundation::CaptureMode::full));
    settle();
    ASSERT_EQ(jobs.size(), 1);
    jobs.takeFirst()(); // the picture
    // Both jobs run with no event processed between them, so the picture's result is still queued
    // for the main thread while its PNG is already on the clipboard.
    jobs.takeFirst()(); // its PNG, before the main thread saw the picture
    const auto png = clipboard->read("image/png");
    ASSERT_TRUE(png);
    EXPECT_EQ(QImage::fromData(*png, "PNG").convertToFormat(QImage::Format_RGB32), pattern({200, 150}).mirrored());
    EXPECT_EQ(clipboard->offMainWrites(), 1);
    EXPECT_EQ(controller.flash().flashGeneration(), 0);

    // Both ways of cancelling are tried, and the controller stays busy because the PNG has already
    // been written.
    controller.stop();
    controller.cancelRunningOperation();
    EXPECT_TRUE(controller.busy());
    settle();
    while (!jobs.isEmpty()) {
        jobs.takeFirst()();
        settle();
    }
    EXPECT_FALSE(controller.busy());
    EXPECT_EQ(controller.flash().flashGeneration(), 1) << "flash and sound, then the rest of the delivery";
    EXPECT_EQ(shelf.taken.size(), 1);
    EXPECT_EQ(toast.shown, (QList<QPair<QString, double>>{{"已截图，可直接粘贴到输入框", 1.5}}));
    EXPECT_EQ(clipboard->writeAttempts(), 1) << "the main thread does not write it again";

    // Delivered to the editor, the capture leaves the clipboard to the editor.
    shelf.enabled = false;
    controller.startCapture(foundation::CaptureRequest(foundation::CaptureMode::full));
    clock->advance(0.016); // the first capture's toast was up
    settle();
    while (!jobs.isEmpty()) {
        jobs.takeFirst()();
        settle();
    }
    EXPECT_EQ(editor.opened.size(), 1);
    EXPECT_EQ(clipboard->offMainWrites(), 1);
}

// Where the clipboard can hold a paste until the data comes, it is claimed with the picture,
// before the PNG is encoded: a paste from then on waits for this capture, never gets what was
// copied before the key, and a cancel is too late.
TEST_F(Capture, TheClipboardIsClaimedWithThePictureBeforeThePNGIsEncoded)
{
    clipboard->setServesOffMain(true);
    clipboard->setClaimsAhead(true);
    clipboard->setExternalContents({{"text/plain", "before"}});
    QList<std::function<void()>> jobs;
    controller.setOffMainRunner([&](std::function<void()> job) { jobs.append(std::move(job)); });
    controller.startCapture(foundation::CaptureRequest(foundation::CaptureMode::full));
    settle();
    ASSERT_EQ(jobs.size(), 1);
    jobs.takeFirst()(); // the picture
    // The clipboard already offers PNG although no data exists yet, and the earlier text is gone.
    EXPECT_EQ(clipboard->pendingClaim(), "image/png");
    EXPECT_EQ(clipboard->formats(), QStringList{"image/png"});
    EXPECT_FALSE(clipboard->read("text/plain")) << "a paste no longer gets the earlier copy";
    // Comes after the claim, which has already replaced the earlier copy; dropping the capture now
    // would leave a paste with nothing to get.
    controller.cancelRunningOperation();
    ASSERT_EQ(jobs.size(), 1);
    jobs.takeFirst()(); // the PNG, handed to the waiting clipboard
    EXPECT_TRUE(clipboard->pendingClaim().isEmpty());
    const auto png = clipboard->read("image/png");
    ASSERT_TRUE(png);
    EXPECT_EQ(QImage::fromData(*png, "PNG").convertToFormat(QImage::Format_RGB32), pattern({200, 150}).mirrored());
    settle();
    while (!jobs.isEmpty()) {
        jobs.takeFirst()();
        settle();
    }
    EXPECT_EQ(shelf.taken.size(), 1) << "the cancel came after the claim: delivered";
    // The data fulfilled the claim, which the fake doesn't count as a write.
    EXPECT_EQ(clipboard->writeAttempts(), 0) << "nobody wrote it again";
}

// The toast says what the shelf did with the capture: a full shelf's word stays on the shelf's
// own pill, a record pushed out is told in the toast too.
TEST_F(Capture, TheToastFollowsWhatTheShelfKept)
{
    // A record pushed out adds its words to the toast and lengthens it from 1.5 to 2.6 seconds; a
    // shelf that has just become full changes nothing. If the clipboard refuses, the text speaks
    // of storing and not of pasting, and a delivery's own text replaces the first part.
    const struct Case {
        const char* name;
        qint64 evicted;
        bool reachedCapacity;
        const char* toastText;
        bool clipboardRefuses;
        const char* toast;
        double seconds;
    } cases[] = {
        {"kept", 0, false, nullptr, false, "已截图，可直接粘贴到输入框", 1.5},
        {"now full", 0, true, nullptr, false, "已截图，可直接粘贴到输入框", 1.5},
        {"one pushed out", 1, false, nullptr, false, "已截图，可直接粘贴 · 挂架已满，最早 1 项已被顶掉", 2.6},
        {"pushed out, not copied", 1, false, nullptr, true, "已截图并暂存 · 挂架已满，最早 1 项已被顶掉", 2.6},
        {"opened, pushed out", 1, false, "已打开 a.png", false, "已打开 a.png · 挂架已满，最早 1 项已被顶掉", 2.6},
    };
    for (const Case& c : cases) {
        shelf.answer = shelf::CaptureArrivalOutcome{true, {}, c.evicted, c.reachedCapacity, QStringLiteral("full")};
        clipboard->refuseWrites(c.clipboardRefuses);
        CaptureDelivery d = delivery();
        // Left unset when the case has none, so the controller chooses the text itself.
        if (c.toastText) {
            d.toastText = QString::fromUtf8(c.toastText);
        }
        toast.shown.clear();
        deliver(d);
        EXPECT_EQ(toast.shown, (QList<QPair<QString, double>>{{QString::fromUtf8(c.toast), c.seconds}})) << c.name;
    }
}

TEST_F(Capture, RefusedClipboardStillStoresTheCapture)
{
    // Refuses each write from here on; the capture is then held by the shelf alone, which the
    // toast and the island have to say.
    clipboard->refuseWrites(true);
    deliver(delivery());
    EXPECT_EQ(shelf.taken.size(), 1);
    EXPECT_EQ(toast.shown.last(), qMakePair(QString("已截图并暂存，复制失败，请单击胶片重试"), 1.5));
    deliver(delivery(true));
    // A copied capture is titled differently by the island, so this title shows that it doesn't
    // claim a copy.
    EXPECT_EQ(island.titles, QList<QString>{"已暂存"});
}

TEST_F(Capture, TimedCaptureIsConfirmedByTheIsland)
{
    // A paused shelf must be resumed before it takes the capture; the shelf double checks that
    // order itself.
    shelf.paused = true;
    controller.setLastAnchor(QRectF(10, 10, 100, 80));
    deliver(delivery(true));
    EXPECT_FALSE(shelf.paused);
    ASSERT_EQ(shelf.taken.size(), 1);
    EXPECT_TRUE(shelf.taken[0].quiet) << "the island confirms it, not the shelf";
    EXPECT_EQ(shelf.quieted, 1);
    EXPECT_EQ(island.titles, QList<QString>{"已复制"});
    // The picture is 40 by 30, so the centred square has a side of 30 and, being under 96, isn't
    // enlarged.
    EXPECT_EQ(island.thumbnail.size(), QSize(30, 30));
    EXPECT_TRUE(toast.shown.isEmpty());
    ASSERT_TRUE(controller.lastIslandCapture());
    EXPECT_EQ(controller.lastIslandCapture()->id, shelf.kept.last());
    // Its full picture stays only while the island offers its actions.
    controller.forgetIslandCapture(QUuid::createUuid());
    EXPECT_TRUE(controller.lastIslandCapture()) << "another capture's dismissal let it go";
    controller.forgetIslandCapture(shelf.kept.last());
    EXPECT_FALSE(controller.lastIslandCapture());

    // The shelf stays out of the island's way: its word about being full comes as a toast.
    shelf.answer = shelf::CaptureArrivalOutcome{true, {}, 0, true, QStringLiteral("now full")};
    deliver(delivery(true));
    shelf.answer = shelf::CaptureArrivalOutcome{true, {}, 1, false, QStringLiteral("one pushed out")};
    deliver(delivery(true));
    EXPECT_EQ(toast.shown, (QList<QPair<QString, double>>{{"now full", 2.4}, {"one pushed out", 2.6}}));
}

TEST_F(Capture, EditorTakesTheImageWhenTheShelfCannot)
{
    // An editor is already open with another picture. It has to be closed before the new one
    // opens, hence the count of one closing.
    editor.open = true;
    shelf.enabled = false;
    deliver(delivery());
    EXPECT_EQ(editor.closed, 1);
    ASSERT_EQ(editor.opened.size(), 1);
    EXPECT_EQ(editor.opened[0].statusText, "caption");
    EXPECT_TRUE(editor.opened[0].copiesToPasteboard);
    EXPECT_EQ(editor.opened[0].badgeTone, 2);
    EXPECT_TRUE(shelf.taken.isEmpty());
    // Nothing was written here: copying is left to the editor, which the request asks for.
    EXPECT_FALSE(clipboard->read("image/png"));
    EXPECT_EQ(host.activations, 0);

    // The store refuses: the editor keeps the image; it copies only when the clipboard failed.
    shelf.enabled = true;
    // An empty outcome stands for a capture that wasn't kept. The clipboard has the picture by
    // then, so the editor is told not to copy it again.
    shelf.answer = {};
    deliver(delivery());
    ASSERT_EQ(editor.opened.size(), 2);
    EXPECT_EQ(editor.opened[1].statusText, "展示架暂存失败，图片已在预览中保留，可手动保存");
    EXPECT_FALSE(editor.opened[1].copiesToPasteboard);
    EXPECT_EQ(editor.opened[1].badgeTone, 3);
    EXPECT_EQ(host.activations, 0);
}

// Until the editor exists, a capture the store refuses stays on the clipboard, and the user is
// told so instead of finding no card.
TEST_F(Capture, ACaptureTheStoreRefusesIsAnnouncedWithoutAnEditor)
{
    // Has no editor among its targets, unlike the fixture's controller.
    CaptureController bare{host, DeliveryTargets{&shelf, &toast, &island, nullptr}};
    bare.setOffMainRunner([](std::function<void()> job) { job(); });
    shelf.answer = {};
    // A difference is checked, as the shared counter also holds the sounds of earlier tests.
    const quint64 soundsBefore = foundation::AppFeedback::shared().playRequestCount();
    bare.deliverCapture(delivery());
    settle();
    EXPECT_EQ(toast.shown, (QList<QPair<QString, double>>{{"展示架暂存失败，图片已在预览中保留，可手动保存", 2.6}}));
    EXPECT_TRUE(clipboard->read("image/png")) << "the picture stays on the clipboard";
    EXPECT_EQ(foundation::AppFeedback::shared().playRequestCount(), soundsBefore + 2)
        << "the capture sound, then the failure";
    EXPECT_EQ(host.activations, 0);
}

// The clipboard has the capture before the shelf takes it; the toast waits for the shelf's word.
TEST_F(Capture, TheClipboardIsServedBeforeTheShelfAndTheToastWaitsForIt)
{
    // Not followed by settle, so the checks below see what has happened within the call itself.
    controller.deliverCapture(delivery());
    const auto png = clipboard->read("image/png");
    ASSERT_TRUE(png);
    ASSERT_EQ(shelf.taken.size(), 1);
    EXPECT_EQ(shelf.taken[0].png, png) << "encoded once, for both";
    // Processing events isn't enough to finish the delivery, because the shelf's answer waits for
    // answerAll, which settle calls.
    QCoreApplication::processEvents();
    EXPECT_TRUE(toast.shown.isEmpty()) << "the toast waits for the record";
    EXPECT_EQ(host.activations, 0);
    settle();
    EXPECT_EQ(toast.shown.size(), 1);
    // The previous application is activated after the shelf's answer and not before, since a
    // refusal would bring up the editor instead.
    EXPECT_EQ(host.activations, 1);
}

TEST(IslandThumbnail, CentredSquareAtMost96Pixels)
{
    QImage wide(300, 100, QImage::Format_RGB32);
    wide.fill(Qt::red);
    // The centred square of a 300 by 100 picture starts at (300 - 100) / 2, which is x 100. A blue
    // column there must end up at the thumbnail's left edge.
    for (int y = 0; y < 100; ++y) {
        wide.setPixel(100, y, qRgb(0, 0, 255)); // the square's left column
    }
    const QImage t = CaptureController::islandThumbnail(wide);
    EXPECT_EQ(t.size(), QSize(96, 96));
    // 96 pixels at two pixels per unit make 48 units.
    EXPECT_EQ(t.deviceIndependentSize(), QSizeF(48, 48));
    // Scaling from 100 to 96 pixels may mix the blue column with the red beside it, so a strong
    // blue is asked for and not the full 255.
    EXPECT_GT(qBlue(t.pixel(0, 50)), 100);
    // A picture smaller than 96 is cropped to its short side, 20, and not enlarged.
    EXPECT_EQ(CaptureController::islandThumbnail(QImage(20, 40, QImage::Format_RGB32)).size(), QSize(20, 20));
    // An empty picture still gives an image of 48 by 48, so the island has something to show.
    EXPECT_EQ(CaptureController::islandThumbnail(QImage()).size(), QSize(48, 48));
}
