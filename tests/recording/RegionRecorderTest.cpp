/*
 * Runs whole recording sessions of a RegionRecorder against fake services and checks its phases,
 * texts, signals and files. The fixture installs the fakes, make() builds a recorder and connects
 * its signals to plain members, and the tests then call begin, pause, resume, stop or cancel.
 * Recorded time and watchdogs follow clock->advance(), while capture and saving finish as
 * waitUntil() processes events, so most tests alternate between the two. The fake capture writes
 * real segments of 6 frames, which lets ffprobe judge the saved file.
 */
#include "RecordingFixture.h"

#include "foundation/AppFeedback.h"
#include "foundation/PirkError.h"
#include "platform/FakeClock.h"
#include "platform/FakeMounts.h"
#include "platform/FakeSoundOutput.h"
#include "platform/FrameTicker.h"
#include "platform/Preferences.h"
#include "recording/RegionRecorder.h"
#include "recording/capture/FakeCaptureBackend.h"
#include "recording/ui/RecordingBorderWindow.h"
#include "support/TempHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vq;
using namespace vq::recording;
using platform::PlatformError;
using recording::FakeCaptureBackend;
using Phase = RecordingPhase;

namespace {

// The recorder tells these three apart by code: a stop by the user saves what was recorded, a
// broken stream fails the session, and a declined permission also raises permissionDeclined.
const PlatformError kUserStopped(platform::kScreenCaptureStreamErrorDomain, platform::kCaptureUserStoppedCode,
                                 "stopped by the user");
const PlatformError kStreamBroke(platform::kScreenCaptureStreamErrorDomain, -1, "the X server connection was lost");
const PlatformError kDeclined(platform::kScreenCaptureStreamErrorDomain, platform::kScreenCaptureUserDeclinedCode,
                              "declined");

// Member order matters here. home comes first because destination is built from it, and recorder
// comes after the guards so that it is destroyed while the fakes are still installed.
class RegionRecorderTest : public ::testing::Test {
public:
    test::TempHome home;
    std::shared_ptr<platform::FakeClock> clock = std::make_shared<platform::FakeClock>();
    platform::ScopedService<platform::Clock> clockGuard{clock};
    std::shared_ptr<FakeCaptureBackend> backend = std::make_shared<FakeCaptureBackend>();
    platform::ScopedService<platform::CaptureBackend> backendGuard{backend};
    std::shared_ptr<platform::MemoryPreferences> preferences = std::make_shared<platform::MemoryPreferences>();
    platform::ScopedService<platform::Preferences> preferencesGuard{preferences};
    std::shared_ptr<platform::FakeMounts> mounts = std::make_shared<platform::FakeMounts>();
    platform::ScopedService<platform::Mounts> mountsGuard{mounts};
    std::shared_ptr<platform::FakeSoundOutput> sounds = std::make_shared<platform::FakeSoundOutput>();
    platform::ScopedService<platform::SoundOutput> soundsGuard{sounds};

    QString destination = home.file("Pictures/Vorquell/Recordings");
    std::unique_ptr<RegionRecorder> recorder;
    // 10 GiB, far above the 300 MB the recorder asks for. A test lowers it to make a begin or a
    // resume fail.
    qint64 freeBytes = qint64(10) << 30;

    // Filled in by the signal handlers connected in make(). waitFinish() looks at finishes alone,
    // so a test that runs several sessions has to set it back to 0 before the next one, or the
    // wait returns at once.
    int finishes = 0;
    std::optional<QString> file;
    std::optional<QString> message;
    int began = 0;
    int declined = 0;
    QStringList statuses;

    // Builds a recorder in its set-up phase on display 1, 160 by 96, without beginning it.
    // Assigning the new recorder destroys the one before, so a test can call this again for its
    // next session.
    void make(RecordingQuality quality = RecordingQuality::fullHD1080p30, QRectF rect = QRectF(0, 0, 160, 96),
              bool fullScreen = false)
    {
        auto screen = std::make_shared<platform::ScreenInfo>();
        screen->displayNumber = 1;
        screen->frame = QRectF(0, 0, 160, 96);
        screen->visibleFrame = screen->frame;
        RegionRecorder::Options options;
        options.screen = screen;
        options.destination = destination;
        options.quality = quality;
        options.shortcutLabel = QStringLiteral("Ctrl+Alt+R");
        options.captureRect = rect;
        options.fullScreen = fullScreen;
        recorder = std::make_unique<RegionRecorder>(options);
        // The probe reads freeBytes when it is called, not when it is set, so a test can fill the
        // disk in the middle of a session.
        recorder->setCapacityProbe([this](const QString&) { return std::optional<qint64>(freeBytes); });
        RegionRecorder* r = recorder.get();
        // The recorder is also the context object, so these connections end with it and a replaced
        // recorder no longer reaches the members.
        QObject::connect(r, &RegionRecorder::finished, r, [this](std::optional<QString> f, std::optional<QString> m) {
            ++finishes;
            file = f;
            message = m;
        });
        QObject::connect(r, &RegionRecorder::began, r, [this] { ++began; });
        QObject::connect(r, &RegionRecorder::permissionDeclined, r, [this] { ++declined; });
        QObject::connect(r, &RegionRecorder::elapsedChanged, r, [this](const QString& text) { statuses << text; });
    }

    // A fresh fake backend and outcome for the next case of a table.
    void nextCase()
    {
        // began, declined, statuses, the clock and the stored preferences carry over from the case
        // before. Call this before make(), and change the backend's behaviour after it, since the
        // old backend is replaced here.
        finishes = 0;
        file.reset();
        message.reset();
        freeBytes = qint64(10) << 30;
        backend = std::make_shared<FakeCaptureBackend>();
        platform::installService<platform::CaptureBackend>(backend); // the fixture's guard restores it
    }

    bool waitPhase(Phase phase)
    {
        // Polls the current phase, so a phase that is entered and left between two looks goes
        // unseen.
        return test::waitUntil([&] { return recorder->phase() == phase; });
    }
    bool waitFinish()
    {
        return test::waitUntil([&] { return finishes > 0; });
    }

    void startRecording()
    {
        // Begin completes through the event loop, hence the wait. A failed ASSERT leaves just this
        // helper and not the test that called it, which also holds for the two helpers below.
        make();
        recorder->begin();
        ASSERT_TRUE(waitPhase(Phase::recording));
    }
    void pauseRecording()
    {
        recorder->pause();
        ASSERT_TRUE(waitPhase(Phase::paused));
    }
    void resumeRecording()
    {
        recorder->resume();
        ASSERT_TRUE(waitPhase(Phase::recording));
    }
    // Empty when the recorder has no session folder. Tests that check its removal copy the path
    // beforehand.
    QString folder() const { return recorder->sessionFolder().value_or(QString()); }
    QStringList savedFiles() const { return QDir(destination).entryList({"*.mp4"}, QDir::Files); }
};

} // namespace

TEST_F(RegionRecorderTest, RecordsPausesResumesAndSavesOneFile)
{
    startRecording();
    EXPECT_EQ(began, 1);
    // Taken now because the folder is gone by the end, where the test has to look for it under
    // this name.
    const QString session = folder();
    EXPECT_TRUE(QFileInfo(session).fileName().startsWith("VorquellRecording-"));
    EXPECT_EQ(backend->lastStream()->configuration().outputPath, session + "/segment_000.mp4");
    struct stat info {};
    stat(QFile::encodeName(session + "/segment_000.mp4").constData(), &info);
    // The mask keeps the permission bits: read and write for the owner, nothing for group or
    // others.
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "a started segment is private";
    EXPECT_EQ(recorder->chrome().action.title, QStringLiteral("停止并保存"));
    EXPECT_TRUE(recorder->chrome().borderRecording);

    // 10.6 s shows as 00:10 in the paused status, since the text cuts the fraction off.
    clock->advance(10.6);
    const quint64 before = foundation::AppFeedback::shared().playRequestCount();
    pauseRecording();
    EXPECT_EQ(foundation::AppFeedback::shared().playRequestCount(), before + 1) << "the toggle-off sound";
    EXPECT_EQ(recorder->chrome().statusText, QStringLiteral("已暂停  00:10"));
    EXPECT_TRUE(recorder->chrome().statusPauseMark);
    EXPECT_TRUE(recorder->chrome().borderPaused);
    resumeRecording();
    EXPECT_FALSE(recorder->chrome().statusPauseMark);
    EXPECT_EQ(foundation::AppFeedback::shared().playRequestCount(), before + 2) << "the toggle-on sound";
    EXPECT_EQ(began, 1);
    // The fractions add up across pauses: 10.6 + 20.7 + 5.2 = 36.5 s shows as 00:36, whereas
    // adding the cut values 10 + 20 + 5 would give 35.
    clock->advance(20.7);
    pauseRecording();
    resumeRecording();
    // Each start takes the next number, so after two resumes the third segment is 002.
    EXPECT_EQ(backend->lastStream()->configuration().outputPath, session + "/segment_002.mp4");
    clock->advance(5.2);
    pauseRecording();
    EXPECT_EQ(recorder->chrome().statusText, QStringLiteral("已暂停  00:36"));
    recorder->stop();
    EXPECT_EQ(recorder->phase(), Phase::saving);
    ASSERT_TRUE(waitFinish());

    EXPECT_EQ(finishes, 1);
    // The streamed text is evaluated only when the check fails, so an empty message is not
    // dereferenced here.
    EXPECT_FALSE(message.has_value()) << message->toStdString();
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(QFileInfo(*file).absolutePath(), destination);
    EXPECT_TRUE(QFileInfo(*file).fileName().startsWith("Vorquell_Recording_"));
    EXPECT_FALSE(QFileInfo::exists(session)) << "the session folder is cleaned";
    const QJsonObject info2 = test::probe(*file);
    // The length comes from the frames and not from the fake clock: 18 frames at 30 a second make
    // 0.6 s, although the clock moved on by 36.5 s.
    EXPECT_NEAR(test::probedDuration(info2), 3 * 6 / 30.0, 0.05) << "three fake segments of 6 frames";
    EXPECT_TRUE(test::indexFirst(*file));
    EXPECT_EQ(recorder->phase(), Phase::finished);
}

TEST_F(RegionRecorderTest, ElapsedTextHasNoHours)
{
    // Minutes run on past 59, so 4500 s is 75:00. Fractions are cut, not rounded, as 3665.9 s
    // gives 61:05, and a negative time shows as zero.
    EXPECT_EQ(RegionRecorder::elapsedText(36.5), QStringLiteral("00:36"));
    EXPECT_EQ(RegionRecorder::elapsedText(75 * 60), QStringLiteral("75:00"));
    EXPECT_EQ(RegionRecorder::elapsedText(61 * 60 + 5.9), QStringLiteral("61:05"));
    EXPECT_EQ(RegionRecorder::elapsedText(-3), QStringLiteral("00:00"));
    startRecording();
    // One single jump of 75 minutes; the last text sent must match the final time however many
    // ticks lie between.
    clock->advance(75 * 60);
    EXPECT_EQ(recorder->chrome().statusText, QStringLiteral("● 正在录屏  75:00"));
    EXPECT_EQ(statuses.last(), QStringLiteral("75:00"));
}

// The elapsed text changes once a second, so the clock wakes once a second, as the second turns,
// also when a resume starts it part-way through a second.
TEST_F(RegionRecorderTest, TheClockTicksOnceForEachShownSecond)
{
    startRecording();
    // Drops whatever the start itself reported, so that the list holds just the ticks from here
    // on.
    statuses.clear();
    clock->advance(0.99);
    EXPECT_TRUE(statuses.isEmpty()) << statuses.join(' ').toStdString();
    clock->advance(0.02);
    EXPECT_EQ(statuses, QStringList{"00:01"});
    // The recorded time goes from 1.01 s to 3.40 s and passes the marks at 2 s and 3 s, which
    // gives two more texts.
    clock->advance(2.39);
    EXPECT_EQ(statuses, (QStringList{"00:01", "00:02", "00:03"}));
    pauseRecording(); // at 3.4 s
    resumeRecording();
    statuses.clear();
    // 3.4 + 0.59 = 3.99 s, still within the third second. The first wait after the resume
    // therefore has to be 0.6 s; a full second would bring 00:04 too late.
    clock->advance(0.59);
    EXPECT_EQ(statuses, QStringList{}) << "00:03 until the recorded time reaches 4 s";
    clock->advance(0.02);
    EXPECT_EQ(statuses, QStringList{"00:04"});
    // From 4.01 s to 64.01 s there are 60 marks, 5 to 64. With the 00:04 already listed that makes
    // 61 texts, the last for 64 s.
    clock->advance(60);
    EXPECT_EQ(statuses.size(), 61);
    EXPECT_EQ(statuses.last(), QStringLiteral("01:04"));
}

// The three cases hold a stop, a pause followed by a stop, and a pause alone. When the start is
// reported at last, a held stop saves, even after a pause, and a pause alone ends in paused.
TEST_F(RegionRecorderTest, RequestsWhileStartingWaitForTheStart)
{
    struct Case {
        bool pause;
        bool stop;
        Phase after;
    };
    for (const Case& c :
         {Case{false, true, Phase::saving}, Case{true, true, Phase::saving}, Case{true, false, Phase::paused}}) {
        finishes = began = 0;
        // Keeps the recorder in starting until the test sends the report itself, which leaves room
        // for the requests below.
        backend->behaviour().reportStart = false;
        make();
        // The backend is shared by all three cases, so lastStream() may still be the stream of the
        // case before. A grown count shows that this session has opened its own.
        const size_t before = backend->streams().size();
        recorder->begin();
        ASSERT_TRUE(
            test::waitUntil([&] { return backend->streams().size() > before && backend->lastStream()->startAsked(); }));
        if (c.pause) {
            recorder->pause();
        }
        if (c.stop) {
            recorder->stop();
        }
        // The requests are merely held: nothing may change before the stream reports its start.
        EXPECT_EQ(recorder->phase(), Phase::starting);
        backend->lastStream()->sendStarted();
        if (c.after == Phase::saving) {
            ASSERT_TRUE(waitFinish());
            // The start is still announced once, although the session goes on to save or pause
            // straight away.
            EXPECT_EQ(began, 1);
            EXPECT_TRUE(file.has_value()) << "the stop wins and saves";
        } else {
            ASSERT_TRUE(waitPhase(Phase::paused));
            EXPECT_EQ(began, 1);
            EXPECT_EQ(recorder->chrome().pause.title, QStringLiteral("继续"));
            // The pause case is still an open session, so it is ended here before the next make()
            // replaces the recorder.
            recorder->cancel();
        }
        backend->behaviour().reportStart = true;
    }
}

// A recorder deleted while its capture starts reaches nothing once the start completes, and the
// capture that has started is stopped rather than left running.
TEST_F(RegionRecorderTest, ACaptureThatStartsAfterTheRecorderIsGoneIsStopped)
{
    make();
    recorder->begin();
    // lastStream() is null until the set-up work has opened a stream, so it is checked before use.
    ASSERT_TRUE(test::waitUntil([&] { return backend->lastStream() && backend->lastStream()->startAsked(); }));
    // The stream is held here because the recorder can no longer be asked for anything after the
    // reset below.
    const auto stream = backend->lastStream();
    recorder.reset();
    // The stop is asked later, from the event loop, once the start has completed, so this has to
    // wait rather than check at once.
    ASSERT_TRUE(test::waitUntil([&] { return stream->stopAsked(); }));
    EXPECT_EQ(began, 0);
    EXPECT_EQ(finishes, 0);
}

TEST_F(RegionRecorderTest, StopWhilePausingSavesWithoutShowingPaused)
{
    startRecording();
    QList<Phase> phases;
    // Collects each phase as it is signalled. Polling with waitPhase() could miss a brief paused,
    // and its absence is the point of this test.
    QObject::connect(recorder.get(), &RegionRecorder::phaseChanged, [&](Phase p) { phases << p; });
    // No wait between the three calls, so the stop and the second pause both arrive while the
    // first pause is still closing its segment.
    recorder->pause();
    recorder->stop();
    recorder->pause(); // a second pause changes nothing
    ASSERT_TRUE(waitFinish());
    EXPECT_FALSE(phases.contains(Phase::paused));
    EXPECT_TRUE(file.has_value());
}

TEST_F(RegionRecorderTest, StopWhilePausedFinalisesAtOnce)
{
    startRecording();
    pauseRecording();
    recorder->stop();
    // No capture is running while paused, so there is no segment to wait for and saving is entered
    // within the call itself.
    EXPECT_EQ(recorder->phase(), Phase::saving);
    EXPECT_EQ(recorder->chrome().statusText, QStringLiteral("正在保存…"));
    EXPECT_FALSE(recorder->chrome().pause.shown);
    clock->advance(25); // no 20-second stop watchdog
    ASSERT_TRUE(waitFinish());
    EXPECT_TRUE(file.has_value());
}

// Each block drives one step past its limit: 12 s for a start, 12 s for a pause and 20 s for a
// stop. The message depends on what is on disk: nothing kept names no path, several segments name
// the folder, and one usable segment names the file.
TEST_F(RegionRecorderTest, WatchdogsEndSlowSteps)
{
    const QString startTimeout = QStringLiteral("录屏失败：录屏启动超时，请重试。");
    {
        // The start never reports and nothing was written: no kept files, the folder goes.
        backend->behaviour().reportStart = false;
        // With no data written there is nothing to keep, so the message ends without a path.
        backend->behaviour().writeFile = false;
        make();
        recorder->begin();
        ASSERT_TRUE(test::waitUntil([&] { return backend->lastStream() && backend->lastStream()->startAsked(); }));
        const QString session = folder();
        // 11.9 s is just inside the limit and 12.1 s just past it. The failure is reported within
        // the advance, with no wait for events.
        clock->advance(11.9);
        EXPECT_EQ(recorder->phase(), Phase::starting);
        clock->advance(0.2);
        EXPECT_EQ(message, startTimeout);
        EXPECT_TRUE(backend->lastStream()->stopAsked()) << "the starting stream is stopped";
        // The starting stream may still drop its segment file into the folder as it goes: the
        // folder goes again once the stream has stopped.
        ASSERT_TRUE(QDir().mkpath(session));
        QFile late(session + "/segment_001.mp4");
        ASSERT_TRUE(late.open(QIODevice::WriteOnly));
        late.close();
        EXPECT_TRUE(test::waitUntil([&] { return !QFileInfo::exists(session); }))
            << "the session folder is left: " << QDir(session).entryList(QDir::Files).join(", ").toStdString();
        // Back to the default behaviour, since the next block uses the same backend.
        backend->behaviour() = {};
    }
    {
        // A pause that never completes after two segments: the folder is named.
        finishes = 0;
        startRecording();
        pauseRecording();
        resumeRecording();
        // Set while segment_001 is running, whose pause must still complete. The test counts on
        // the flag reaching the stream started afterwards, segment_002, which then never closes.
        backend->behaviour().hangStop = true;
        pauseRecording();
        resumeRecording();
        // Called directly because pauseRecording() would wait for a paused phase that cannot come.
        recorder->pause();
        clock->advance(12);
        ASSERT_EQ(finishes, 1);
        EXPECT_EQ(message, QStringLiteral("录屏失败：暂停录屏超时，临时录屏已保留。\n临时文件：") + folder());
        // The unclosed segment has to stay as well, since it may hold the latest part of the
        // recording.
        EXPECT_TRUE(QFileInfo::exists(folder() + "/segment_002.mp4"));
        backend->behaviour() = {};
    }
    {
        // A stop whose segment never closes: one usable segment is named itself.
        finishes = 0;
        backend->behaviour().hangStop = true;
        startRecording();
        recorder->stop();
        // 19.9 s is still inside the 20 s a stop may take, and the next 0.1 s reaches the limit
        // exactly.
        clock->advance(19.9);
        EXPECT_EQ(finishes, 0);
        clock->advance(0.1);
        EXPECT_EQ(message,
                  QStringLiteral("录屏失败：保存超时，临时录屏已保留。\n临时文件：") + folder() + "/segment_000.mp4");
        backend->behaviour() = {};
    }
}

// A failed resume is no failed session: with something already recorded, the recorder saves it and
// reports no message. The cases differ in where the resume breaks, before a second stream is
// opened or while that stream is starting.
TEST_F(RegionRecorderTest, AResumeThatCannotStartSavesWhatWasRecorded)
{
    struct Case {
        const char* name;
        // Runs while paused, before resume() is called. afterResume runs after that call, for the
        // cases in which the second stream exists and has to be timed out or ended by the test.
        std::function<void(RegionRecorderTest&)> breakResume;
        std::function<void(RegionRecorderTest&)> afterResume;
        int savedFrames = 6; // the fake writes 6 frames a segment
    };
    const QList<Case> cases = {
        {"disk filled", [](RegionRecorderTest& t) { t.freeBytes = 1000; }, {}},
        {"display gone", [](RegionRecorderTest& t) { t.backend->setDisplays({}); }, {}},
        {"start watchdog", [](RegionRecorderTest& t) { t.backend->behaviour().reportStart = false; },
         [](RegionRecorderTest& t) {
             // nextCase() brought in a fresh backend, so stream 1 is the first segment and stream
             // 2 the resumed one.
             ASSERT_TRUE(test::waitUntil(
                 [&] { return t.backend->streams().size() == 2 && t.backend->lastStream()->startAsked(); }));
             t.clock->advance(12);
         }},
        {"segment ended before its start", [](RegionRecorderTest& t) { t.backend->behaviour().reportStart = false; },
         [](RegionRecorderTest& t) {
             ASSERT_TRUE(test::waitUntil(
                 [&] { return t.backend->streams().size() == 2 && t.backend->lastStream()->startAsked(); }));
             t.backend->lastStream()->endOnItsOwn();
         },
         12}, // the frames the unstarted segment holds are kept too: nothing recorded is lost
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nextCase();
        startRecording();
        pauseRecording();
        c.breakResume(*this);
        recorder->resume();
        if (c.afterResume) {
            c.afterResume(*this);
        }
        ASSERT_TRUE(waitFinish());
        EXPECT_FALSE(message.has_value()) << message->toStdString();
        ASSERT_TRUE(file.has_value());
        // 6 frames are 0.2 s and 12 frames 0.4 s, so the tolerance of 0.04 s tells clearly whether
        // the second segment was joined.
        EXPECT_NEAR(test::probedDuration(test::probe(*file)), c.savedFrames / 30.0, 0.04);
    }
}

TEST_F(RegionRecorderTest, AResumeWithNothingRecordedFailsWithTheReason)
{
    // The counterpart of the test above: the first segment leaves no data, so there is nothing to
    // save and the reason for the failed resume is reported instead.
    backend->behaviour().writeFile = false;
    startRecording();
    pauseRecording();
    freeBytes = 1000;
    recorder->resume();
    ASSERT_TRUE(waitFinish());
    EXPECT_EQ(message,
              QStringLiteral("录屏失败：目标磁盘剩余空间不足（低于 300 MB），请先清理空间或更换录屏保存位置。"));
}

TEST_F(RegionRecorderTest, StaleNotificationsAreIgnored)
{
    startRecording();
    pauseRecording();
    // The stream of the first, already closed segment. After the resume lastStream() returns the
    // second, so the old one has to be kept by hand.
    const auto old = backend->lastStream();
    resumeRecording();
    // Each of these would change the session if it came from the current stream: a start, an end
    // and two failures. Coming from the old one they must leave no trace.
    old->sendStarted();
    old->endOnItsOwn();
    old->sendStreamStopped(kStreamBroke);
    old->sendOutputFailed(kStreamBroke);
    QCoreApplication::processEvents();
    // The condition never holds, so this simply runs the event loop for 0.3 s of real time and
    // gives a late reaction the chance to show itself.
    test::waitUntil([] { return false; }, 0.3);
    EXPECT_EQ(recorder->phase(), Phase::recording);
    // Still just the first segment: the repeated end of the old stream must not be counted as a
    // second one.
    EXPECT_EQ(recorder->completedSegments().size(), 1);
    recorder->stop();
    ASSERT_TRUE(waitFinish());
    EXPECT_TRUE(file.has_value());
}

// A stop by the user or a segment that ends on its own leads to a saved file. A broken stream, a
// failed output or a failed stop leads to a message with the reason, and no file.
TEST_F(RegionRecorderTest, StreamAndOutputNotifications)
{
    struct Case {
        const char* name;
        std::function<void(RegionRecorderTest&)> event;
        bool saved;
        QString messageStart;
    };
    const QList<Case> cases = {
        {"user stopped while recording",
         [](RegionRecorderTest& t) {
             t.backend->lastStream()->sendStreamStopped(kUserStopped);
             // The stop by the user moves the recorder to saving, but the file can be finished
             // only once its segment has closed. The fake is told to close it in the next step.
             ASSERT_TRUE(t.waitPhase(Phase::saving));
             t.backend->lastStream()->endOnItsOwn();
         },
         true,
         {}},
        {"segment ended on its own", [](RegionRecorderTest& t) { t.backend->lastStream()->endOnItsOwn(); }, true, {}},
        {"stream broke", [](RegionRecorderTest& t) { t.backend->lastStream()->sendStreamStopped(kStreamBroke); }, false,
         QStringLiteral("录屏失败：the X server connection was lost\n临时文件：")},
        {"output failed", [](RegionRecorderTest& t) { t.backend->lastStream()->sendOutputFailed(kStreamBroke); }, false,
         QStringLiteral("录屏失败：the X server connection was lost\n临时文件：")},
        {"stopping failed", [](RegionRecorderTest& t) { t.recorder->stop(); }, false,
         QStringLiteral("录屏失败：the X server connection was lost")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nextCase();
        if (QString(c.name) == "stopping failed") {
            // Has to come after nextCase(), which replaces the backend, and is set before the
            // recording starts so that the stream is created with it.
            backend->behaviour().stopError = kStreamBroke;
        }
        startRecording();
        c.event(*this);
        ASSERT_TRUE(waitFinish());
        EXPECT_EQ(file.has_value(), c.saved);
        if (!c.saved) {
            ASSERT_TRUE(message.has_value());
            // Only the beginning is compared, because the rest can name a path that differs from
            // run to run.
            EXPECT_TRUE(message->startsWith(c.messageStart)) << message->toStdString();
        }
    }
}

TEST_F(RegionRecorderTest, UserStopWhileStartingFails)
{
    backend->behaviour().reportStart = false;
    make();
    recorder->begin();
    ASSERT_TRUE(test::waitUntil([&] { return backend->lastStream() && backend->lastStream()->startAsked(); }));
    // The same error saves a running recording, but here no start has been reported yet, so it
    // counts as a failed start.
    backend->lastStream()->sendStreamStopped(kUserStopped);
    ASSERT_TRUE(waitFinish());
    EXPECT_TRUE(message->startsWith(QStringLiteral("录屏失败：stopped by the user")));
}

// Unlike a resume, a first start has no earlier segment to fall back on. With no data written
// either, the session fails and its folder is removed.
TEST_F(RegionRecorderTest, ASegmentThatEndsBeforeItStartsFailsTheStart)
{
    backend->behaviour().reportStart = false;
    backend->behaviour().writeFile = false;
    make();
    recorder->begin();
    ASSERT_TRUE(test::waitUntil([&] { return backend->lastStream() && backend->lastStream()->startAsked(); }));
    const QString session = folder();
    backend->lastStream()->endOnItsOwn();
    ASSERT_TRUE(waitFinish());
    EXPECT_EQ(message, QStringLiteral("录屏失败：录屏未能开始，请重试。"));
    EXPECT_FALSE(QFileInfo::exists(session));
}

TEST_F(RegionRecorderTest, WithdrawnPermissionKeepsAndNamesTheRecording)
{
    startRecording();
    backend->lastStream()->sendStreamStopped(kDeclined);
    ASSERT_TRUE(waitFinish());
    // Raised in addition to finished, and once. The message then says where the recording lies,
    // without the failure prefix that the other errors carry.
    EXPECT_EQ(declined, 1);
    EXPECT_FALSE(file.has_value());
    EXPECT_EQ(message, QStringLiteral("已录制的内容保留在：") + folder() + "/segment_000.mp4");
    // The session folder outlives the session here, as it holds the sole copy of what was
    // recorded.
    EXPECT_TRUE(QFile::exists(folder() + "/segment_000.mp4"));
}

// The cases stop a begin at different points, from the microphone check to a stream that refuses
// to start. Whichever it is, the session ends with its message, began is not signalled and no
// session folder is left.
TEST_F(RegionRecorderTest, BeginFailuresEndTheSession)
{
    struct Case {
        const char* name;
        std::function<void(RegionRecorderTest&)> setUp;
        QString message;
    };
    const QList<Case> cases = {
        {"no microphone",
         [](RegionRecorderTest& t) {
             // The switch goes on while a device is still present, since setMicrophone(true) is
             // refused without one. The device then disappears, so it is begin() that has to
             // notice.
             t.recorder->setMicrophone(true);
             t.backend->setMicrophoneAvailable(false);
         },
         QStringLiteral("录屏失败：未检测到麦克风，请先连接耳机或关闭麦克风开关再录屏。")},
        {"low space", [](RegionRecorderTest& t) { t.freeBytes = 1; },
         QStringLiteral("录屏失败：目标磁盘剩余空间不足（低于 300 MB），请先清理空间或更换录屏保存位置。")},
        {"display gone", [](RegionRecorderTest& t) { t.backend->setDisplays({2}); },
         QStringLiteral("录屏失败：录屏显示器已断开，请重新选择。")},
        {"capture refused", [](RegionRecorderTest& t) { t.backend->behaviour().startError = kStreamBroke; },
         QStringLiteral("录屏失败：the X server connection was lost")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nextCase();
        make();
        // After make(), because a case may change the recorder, and before begin(), which checks
        // what the case has broken.
        c.setUp(*this);
        recorder->begin();
        ASSERT_TRUE(waitFinish());
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(began, 0);
        EXPECT_TRUE(QDir(home.file("runtime/vorquell"))
                        .entryList({"VorquellRecording-*"}, QDir::Dirs | QDir::Hidden)
                        .isEmpty());
    }
}

TEST_F(RegionRecorderTest, DiscardAndCancelRemoveTheFiles)
{
    // Cancel of the set-up: nothing written, nothing reported but the end.
    make();
    // Ends the session from the set-up. finished is signalled within the call, so the checks below
    // need no wait, and the destination folder has not even been created.
    recorder->finish(std::nullopt, true, false);
    EXPECT_EQ(finishes, 1);
    EXPECT_FALSE(file.has_value() || message.has_value());
    EXPECT_FALSE(QFileInfo::exists(destination));

    // Discard while recording: the folder goes once the capture has stopped.
    finishes = 0;
    startRecording();
    // Read before the cancel, to follow the folder after the session has ended.
    const QString session = folder();
    recorder->cancel();
    EXPECT_EQ(finishes, 1);
    EXPECT_EQ(recorder->phase(), Phase::finished);
    // The end is reported at once, but the folder goes later: the capture still writes into it
    // until it has stopped.
    EXPECT_TRUE(test::waitUntil([&] { return !QFileInfo::exists(session); }));
    recorder->cancel();
    recorder->stop();
    EXPECT_EQ(finishes, 1) << "a finished session ignores everything";

    // Discard while saving: the late result is dropped.
    finishes = 0;
    startRecording();
    const QString saving = folder();
    recorder->stop();
    // Follows the stop with no events processed between them, so the cancel arrives before any
    // saved file could be reported.
    recorder->cancel();
    EXPECT_TRUE(test::waitUntil([&] { return !QFileInfo::exists(saving); }));
    // Half a second of events in which a late result of the save could still arrive; the count
    // below shows that it was dropped.
    test::waitUntil([] { return false; }, 0.5);
    EXPECT_EQ(finishes, 1);
    EXPECT_FALSE(file.has_value());
    EXPECT_TRUE(savedFiles().isEmpty());
}

// Here the capture itself went well and saving is what fails, so the message opens with the save
// failure and points at the folder, which is kept.
TEST_F(RegionRecorderTest, NothingRecordedFailsFinalisationNamingTheFolder)
{
    backend->behaviour().writeFile = false;
    startRecording();
    recorder->stop();
    ASSERT_TRUE(waitFinish());
    EXPECT_EQ(message, QStringLiteral("保存失败：没有生成录屏文件。\n录屏仍保留在：") + folder());
}

TEST_F(RegionRecorderTest, SegmentsFollowTheSessionSettings)
{
    backend->behaviour().writeFile = false;
    // The codec follows what the backend says it can do: HEVC when available, H.264 otherwise.
    // Each pass needs a new recorder, as the settings are fixed once a session begins.
    for (bool hevc : {false, true}) {
        backend->setCapabilities({hevc});
        make(RecordingQuality::uhd4k60);
        recorder->setSystemAudio(true);
        recorder->setShowCursor(false);
        recorder->begin();
        ASSERT_TRUE(waitPhase(Phase::recording));
        recorder->setQuality(RecordingQuality::fullHD1080p30); // ignored once begun
        recorder->setSystemAudio(false);
        EXPECT_EQ(recorder->quality(), RecordingQuality::uhd4k60);
        // Describes the segment as it was started, so audio is still on after the switch was
        // turned off above, and 60 frames a second come from the quality chosen in make().
        const auto& configuration = backend->lastStream()->configuration();
        EXPECT_EQ(configuration.codec, hevc ? platform::VideoCodec::hevc : platform::VideoCodec::h264);
        EXPECT_EQ(configuration.framesPerSecond, 60);
        EXPECT_TRUE(configuration.capturesAudio);
        EXPECT_FALSE(configuration.showsCursor);
        EXPECT_TRUE(foundation::AppFeedback::shared().soundsHeldSilent()) << "own sounds would be recorded";
        recorder->cancel();
        // The hold on sounds ends within the cancel itself; a hold left behind would keep the
        // application silent after the session.
        EXPECT_FALSE(foundation::AppFeedback::shared().soundsHeldSilent());
    }
}

TEST_F(RegionRecorderTest, ASingleUsableSegmentIsMovedAsRecorded)
{
    // One segment with data and one that stayed empty (a resume that wrote nothing before the stop).
    startRecording();
    pauseRecording();
    const QString session = folder();
    const QString kept = home.file("segment-link.mp4");
    // A hard link is a second name for the same file. It keeps the inode for the comparison after
    // the session folder has been removed, so it has to be made before the stop.
    ASSERT_EQ(::link(QFile::encodeName(session + "/segment_000.mp4").constData(), QFile::encodeName(kept).constData()),
              0);
    // Applies to the segment of the resume below, which leaves one usable segment out of two.
    backend->behaviour().writeFile = false;
    resumeRecording();
    recorder->stop();
    ASSERT_TRUE(waitFinish());
    ASSERT_TRUE(file.has_value()) << message.value_or(QString()).toStdString();
    struct stat saved {
    }, recorded{};
    stat(QFile::encodeName(*file).constData(), &saved);
    stat(QFile::encodeName(kept).constData(), &recorded);
    // A rename keeps the inode number, while a copy or a joined file would get a new one. The link
    // still holds the old inode, so its number cannot have been given to another file.
    EXPECT_EQ(saved.st_ino, recorded.st_ino) << "the segment's own file, neither copied nor joined";
    EXPECT_FALSE(QFileInfo::exists(session)) << "the empty segment and the folder are cleaned";
    EXPECT_NEAR(test::probedDuration(test::probe(*file)), 6 / 30.0, 0.04);
}

namespace {

// A screen whose visible frame is its whole frame. The recorder finds its own display by number,
// and make() uses 1.
platform::ScreenRef display(quint32 number, QRectF frame, double scale)
{
    auto screen = std::make_shared<platform::ScreenInfo>();
    screen->displayNumber = number;
    screen->frame = frame;
    screen->visibleFrame = frame;
    screen->backingScaleFactor = scale;
    return screen;
}

} // namespace

// While recording, a display that merely moves is followed, but a new size, a new scale or a lost
// display ends the recording and saves it. During the set-up the area is kept if it still fits,
// and the session is cancelled otherwise.
TEST_F(RegionRecorderTest, DisplayChangesRefitCancelOrStopAndSave)
{
    struct Case {
        const char* name;
        // The remaining fields are the screens after the change, what handleScreenChange()
        // answers, and the phase it leaves behind.
        bool recording; // else set up
        QList<platform::ScreenRef> screens;
        ScreenChangeOutcome::Kind kind;
        const char* text;
        Phase after;
    };
    const Case cases[] = {
        {"moved while recording",
         true,
         {display(1, {500, 0, 160, 96}, 1)},
         ScreenChangeOutcome::refitted,
         "",
         Phase::recording},
        {"resized while recording",
         true,
         {display(1, {0, 0, 200, 96}, 1)},
         ScreenChangeOutcome::message,
         "屏幕分辨率已变化，已自动停止并保存录屏",
         Phase::saving},
        {"rescaled while recording",
         true,
         {display(1, {0, 0, 160, 96}, 2)},
         ScreenChangeOutcome::message,
         "屏幕分辨率已变化，已自动停止并保存录屏",
         Phase::saving},
        {"gone while recording",
         true,
         {display(2, {0, 0, 160, 96}, 1)},
         ScreenChangeOutcome::message,
         "录屏显示器已断开，正在保存已录制内容",
         Phase::saving},
        {"gone while set up", false, {}, ScreenChangeOutcome::message, "录屏显示器已断开，已取消录屏", Phase::finished},
        {"shrunk while set up, area still fits",
         false,
         {display(1, {0, 0, 140, 90}, 1)},
         ScreenChangeOutcome::refitted,
         "",
         Phase::ready},
        {"shrunk while set up, area gone",
         false,
         {display(1, {0, 0, 100, 40}, 1)},
         ScreenChangeOutcome::message,
         "屏幕分辨率已变化，请重新框选录屏区域",
         Phase::finished},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nextCase();
        // The area spans x 80 to 140 and y 40 to 80. It just fits a display of 140 by 90, while
        // one of 100 by 40 ends where the area begins and leaves nothing of it.
        make(RecordingQuality::fullHD1080p30, QRectF(80, 40, 60, 40));
        if (c.recording) {
            recorder->begin();
            ASSERT_TRUE(waitPhase(Phase::recording));
        }
        const ScreenChangeOutcome outcome = recorder->handleScreenChange(c.screens);
        EXPECT_EQ(outcome.kind, c.kind);
        EXPECT_EQ(outcome.text, QString::fromUtf8(c.text));
        // Saving may already have gone on to finished, so any phase from saving onwards is
        // accepted; this relies on the order of the enum's values.
        EXPECT_TRUE(c.after == Phase::saving ? recorder->phase() >= Phase::saving : recorder->phase() == c.after);
        if (c.recording && c.after == Phase::saving) {
            EXPECT_TRUE(waitFinish());
            EXPECT_TRUE(file.has_value()) << "what was recorded is saved";
        }
    }
    // The area that still fits is clipped to the new size, and the output follows.
    nextCase();
    make(RecordingQuality::fullHD1080p30, QRectF(80, 40, 60, 40));
    EXPECT_EQ(recorder->handleScreenChange({display(1, {0, 0, 130, 75}, 2)}).kind, ScreenChangeOutcome::refitted);
    // The area's right end is cut from 140 to 130 and its far end in y from 80 to 75, leaving 50
    // by 35. At scale 2 that gives an output of 100 by 70 pixels.
    EXPECT_EQ(recorder->geometry().rect, QRectF(80, 40, 50, 35));
    EXPECT_EQ(recorder->outputSizeText(), QStringLiteral("100 × 70 px"));
}

TEST_F(RegionRecorderTest, SwitchesAreStoredAndTheMicrophoneNeedsADevice)
{
    make();
    recorder->setSystemAudio(true);
    recorder->setShowCursor(false);
    // The fallback is the opposite of the expected value, so a switch that was never stored fails
    // the check instead of passing by default.
    EXPECT_EQ(preferences->boolValue(kRecordingSystemAudioKey, false), true);
    EXPECT_EQ(preferences->boolValue(kRecordingShowCursorKey, true), false);
    EXPECT_EQ(recorder->summaryText(), QStringLiteral("输出 160 × 96 px · 30 帧 · 含系统声音"));

    // The preview runs only while set up with the microphone on.
    recorder->present();
    EXPECT_FALSE(recorder->audioMeter().microphonePreviewRunning());
    recorder->setMicrophone(true);
    EXPECT_TRUE(recorder->audioMeter().microphonePreviewRunning());
    recorder->setMicrophone(false);
    EXPECT_FALSE(recorder->audioMeter().microphonePreviewRunning());
    EXPECT_FALSE(preferences->boolValue(kRecordingMicrophoneKey, true));

    backend->setMicrophoneAvailable(false);
    // Without a device the request is refused: the switch stays off and the stored value stays
    // false, so the next session does not start with a microphone it cannot use.
    recorder->setMicrophone(true);
    EXPECT_FALSE(recorder->microphone());
    EXPECT_FALSE(preferences->boolValue(kRecordingMicrophoneKey, true));

    backend->setMicrophoneAvailable(true);
    recorder->setMicrophone(true);
    // The preview is running at this point, so begin() has to end it; the check comes before any
    // wait, which means it ends within the call.
    recorder->begin();
    EXPECT_FALSE(recorder->audioMeter().microphonePreviewRunning()) << "the recording reads the microphone itself";
    ASSERT_TRUE(waitPhase(Phase::recording));
    EXPECT_TRUE(backend->lastStream()->configuration().capturesMicrophone);
}

// The system sound is held ready from the set-up on, through every pause, while a switch takes
// sound: a stream opened only as a segment starts misses what the server had mixed ahead.
TEST_F(RegionRecorderTest, TheSoundIsHeldReadyWhileTheRecordingMayTakeIt)
{
    make();
    EXPECT_EQ(backend->soundHolds(), 0) << "both sound switches start off";
    recorder->setSystemAudio(true);
    EXPECT_EQ(backend->soundHolds(), 1);
    recorder->setMicrophone(true);
    recorder->setSystemAudio(false);
    // The count stays 1 whichever of the two switches is on: there is one hold for both, released
    // when the last of them goes off.
    EXPECT_EQ(backend->soundHolds(), 1) << "the microphone alone keeps it";
    recorder->setMicrophone(false);
    EXPECT_EQ(backend->soundHolds(), 0);

    recorder->setSystemAudio(true);
    recorder->begin();
    ASSERT_TRUE(waitPhase(Phase::recording));
    pauseRecording();
    EXPECT_EQ(backend->soundHolds(), 1) << "held across the pause, for the next segment";
    resumeRecording();
    recorder->stop();
    ASSERT_TRUE(waitFinish());
    // Once the session is over nothing may keep the sound open.
    EXPECT_EQ(backend->soundHolds(), 0);

    // A recording begun without sound holds nothing; a switch turned on afterwards changes that no more.
    nextCase();
    // Preferences survive nextCase(), and the first half stored this switch as on. It has to be
    // off before make(), or the new recorder would start with a hold.
    preferences->setValue(kRecordingSystemAudioKey, false);
    make();
    recorder->begin();
    recorder->setSystemAudio(true);
    // The settings were fixed at begin(), so no segment of this session can take sound and a hold
    // would serve nothing.
    EXPECT_EQ(backend->soundHolds(), 0);
    recorder->cancel();
    EXPECT_EQ(backend->soundHolds(), 0);
}

TEST_F(RegionRecorderTest, FullScreenOnceAndTheBorderAroundTheArea)
{
    make(RecordingQuality::fullHD1080p30, QRectF(10, 20, 60, 40));
    // Display (0, 0, 160, 96) y-up: the area's top-left (10, 20) is at y 96 - 60 = 36.
    EXPECT_EQ(recorder->captureFrame(), QRectF(10, 36, 60, 40));
    // The capture frame grown by the 6-point margin on each side: 10 - 6 = 4, 36 - 6 = 30, 60 + 12
    // = 72 and 40 + 12 = 52.
    EXPECT_EQ(recorder->borderFrame(), QRectF(4, 30, 72, 52));
    int moved = 0;
    QObject::connect(recorder.get(), &RegionRecorder::geometryChanged, [&] { ++moved; });
    recorder->switchToFullScreen();
    // The second call finds the recorder already in full screen and must not signal another change
    // of geometry.
    recorder->switchToFullScreen();
    EXPECT_EQ(moved, 1);
    EXPECT_TRUE(recorder->fullScreen());
    // A full screen leaves no room outside it, so the border takes the display's own frame without
    // the margin.
    EXPECT_EQ(recorder->borderFrame(), QRectF(0, 0, 160, 96));
    EXPECT_EQ(recorder->outputSizeText(), QStringLiteral("160 × 96 px"));
}

// The border turns on the ticker the island's pulse runs on (their steps share wake-ups), only
// while a segment is being recorded.
TEST_F(RegionRecorderTest, TheBorderTurnsOnTheSharedFrameTicker)
{
    make();
    RecordingBorderWindow border(*recorder);
    border.show();
    const platform::FrameTicker& ticker = platform::FrameTicker::shared();
    // The ticker is shared by the whole process, so the checks compare against the subscribers it
    // has now rather than against fixed numbers.
    const int others = ticker.subscriberCount();
    recorder->begin();
    ASSERT_TRUE(waitPhase(Phase::recording));
    EXPECT_EQ(ticker.subscriberCount(), others + 1);
    pauseRecording();
    EXPECT_EQ(ticker.subscriberCount(), others) << "still while paused";
    resumeRecording();
    EXPECT_EQ(ticker.subscriberCount(), others + 1);
    // Hidden while the segment is still being recorded: the border has to leave the ticker for
    // this reason too, or it would go on waking the process for a ring nobody sees.
    border.hide();
    EXPECT_EQ(ticker.subscriberCount(), others);
}
