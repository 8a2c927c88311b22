// The received-images intake on a real folder: the user's XDG Downloads folder of the test's
// private home, inotify, extended attributes in the user namespace, the desktop's Trash and the
// real clock for the monitor's waits.
#include "shelf/import/AirDropFolderAccess.h"
#include "shelf/import/AirDropShelfMonitor.h"
#include "platform/Services.h"
#include "platform/SystemClock.h"
#include "support/TempHome.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLoggingCategory>
#include <QMutex>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <sys/xattr.h>

namespace vq::shelf {
namespace {

// The logging handler sets these flags from whatever thread writes the message, while the test
// thread polls them, so they are atomic.
std::atomic<bool> g_watching = false;
std::atomic<bool> g_leftUntilItChanges = false;
QtMessageHandler g_previousHandler = nullptr;

// Turns two log messages into flags the test can wait on. Debug text stops here, and other levels
// go on to the handler that was installed before, if there was one. Rewording either message in
// the monitor makes the matching wait run out.
void noteWatching(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (text.contains(QLatin1String("watching the Downloads folder"))) {
        g_watching = true;
    }
    if (text.contains(QLatin1String("left until it changes"))) {
        g_leftUntilItChanges = true;
    }
    if (type != QtDebugMsg && g_previousHandler) {
        g_previousHandler(type, context, text);
    }
}

// Polls for up to 20 seconds and handles this thread's events between checks, so work queued to it
// can run. The condition is tested before the deadline, so one that already holds returns at once.
bool settlesTo(const std::function<bool()>& condition)
{
    QDeadlineTimer deadline(20'000);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::yieldCurrentThread();
    }
    return true;
}

// A received file as a receiver leaves it: written under a hidden name, marked, then renamed.
void receive(const QString& folder, const QString& name, const QByteArray& quarantine)
{
    // The mark is set while the file still has its hidden name, so the final name never appears
    // without it.
    const QString partial = folder + "/." + name + ".partial";
    ASSERT_TRUE(QImage(48, 32, QImage::Format_RGB32).save(partial, "PNG"));
    if (!quarantine.isEmpty()) {
        // The value is stored without a terminating zero. A failed ASSERT here leaves only this
        // helper, and the calling test carries on.
        ASSERT_EQ(::lsetxattr(QFile::encodeName(partial).constData(), "user.com.apple.quarantine",
                              quarantine.constData(), size_t(quarantine.size()), 0),
                  0)
            << std::strerror(errno);
    }
    ASSERT_TRUE(QFile::rename(partial, folder + u'/' + name));
}

TEST(RealDownloadsFolder, TakesWhatArrivesFromADeviceAndTrashesItUnderShelfOnly)
{
    platform::ScopedService<platform::Clock> clock(std::make_shared<platform::SystemClock>());
    vq::test::TempHome home;
    // The XDG user folder, not a guess at "~/Downloads".
    const QString downloads = home.file("Incoming");
    ASSERT_TRUE(QDir().mkpath(downloads));
    // Opening a file creates no folders, so config/ must already exist in the test home.
    QFile dirs(home.file("config/user-dirs.dirs"));
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_DOWNLOAD_DIR=\"$HOME/Incoming\"\n");
    dirs.close();

    const QByteArray probe = QFile::encodeName(downloads + "/.probe");
    // The temporary QFile closes at the end of the statement and leaves an empty file to carry the
    // trial attribute.
    ASSERT_TRUE(QFile(downloads + "/.probe").open(QIODevice::WriteOnly));
    if (::lsetxattr(probe.constData(), "user.vorquell-probe", "1", 1, 0) != 0) {
        // Skipping here is still harmless to other tests, since the message handler and the filter
        // rules have not been changed yet.
        GTEST_SKIP() << "the file system under " << downloads.toStdString() << " keeps no user attributes ("
                     << std::strerror(errno) << "); the origin cannot be written";
    }
    QFile::remove(downloads + "/.probe");

    const QByteArray fromDevice = "0083;6650a1b2;sharingd;";
    // Received before the monitor starts, with the same mark as the phone's file. It must still be
    // in the folder at the end, so only its arrival time sets it apart.
    receive(downloads, "already-there.png", fromDevice);

    // Debug output of this category is switched on and the handler installed before the monitor
    // starts, so its first messages are not missed.
    QLoggingCategory::setFilterRules(QStringLiteral("vorquell.shelf.debug=true"));
    g_watching = false;
    g_previousHandler = qInstallMessageHandler(noteWatching);
    // The mutex and the list are declared outside the monitor's block because the slot holds
    // references to them, and the list is read after the monitor is gone.
    QMutex lock;
    QStringList taken;
    {
        AirDropShelfMonitor monitor(
            makeLocalAirDropFolderAccess(), [] { return false; }, [] {});
        // With no context object the lambda runs directly in the emitting thread, hence the lock
        // around the list.
        QObject::connect(&monitor, &AirDropShelfMonitor::imagesArrived,
                         [&](const QList<QPair<QString, QImage>>& items, bool keepInFinder,
                             const AirDropShelfMonitor::HungPaths& done) {
                             EXPECT_FALSE(keepInFinder);
                             QSet<QString> hung;
                             for (const auto& [path, image] : items) {
                                 EXPECT_EQ(image.size(), QSize(48, 32));
                                 QMutexLocker locker(&lock);
                                 taken.append(QFileInfo(path).fileName());
                                 hung.insert(path);
                             }
                             // Reports the full paths that were taken. The waits below then expect
                             // those files to leave the folder.
                             done(hung);
                         });
        monitor.start();
        // Files written before the watch is in place could pass for ones that were already there,
        // so nothing is received until it is reported.
        EXPECT_TRUE(settlesTo([] { return g_watching.load(); }));

        receive(downloads, "from-browser.png", "0081;6650a1b2;Firefox;");
        receive(downloads, "from-phone.png", fromDevice);
        EXPECT_TRUE(settlesTo([&] { return !QFile::exists(downloads + "/from-phone.png"); }));

        // Written under its final name in two goes: the first half is given up, the writer's
        // second close brings the whole picture in.
        QByteArray whole;
        {
            QBuffer buffer(&whole);
            buffer.open(QIODevice::WriteOnly);
            ASSERT_TRUE(QImage(48, 32, QImage::Format_RGB32).save(&buffer, "PNG"));
        }
        const QString halves = downloads + "/in-halves.png";
        QFile writer(halves);
        ASSERT_TRUE(writer.open(QIODevice::WriteOnly));
        // The mark is set while the file is still empty, so the first close already shows a marked
        // file with half a picture.
        ASSERT_EQ(::lsetxattr(QFile::encodeName(halves).constData(), "user.com.apple.quarantine",
                              fromDevice.constData(), size_t(fromDevice.size()), 0),
                  0);
        writer.write(whole.left(whole.size() / 2));
        writer.close();
        // The second half waits until the first has been given up. Otherwise both closes could be
        // seen as one and the retry would go untested.
        EXPECT_TRUE(settlesTo([] { return g_leftUntilItChanges.load(); }));
        EXPECT_TRUE(QFile::exists(halves));
        // Append keeps the first half, where WriteOnly alone would truncate the file.
        ASSERT_TRUE(writer.open(QIODevice::Append));
        writer.write(whole.mid(whole.size() / 2));
        writer.close();
        EXPECT_TRUE(settlesTo([&] { return !QFile::exists(halves); }));
        monitor.stop();
    }
    // Restored only after the monitor's block has ended, so its last messages still meet the
    // test's handler.
    qInstallMessageHandler(g_previousHandler);
    QLoggingCategory::setFilterRules(QString());

    // The exact list also shows that the half-written picture was reported once, and the browser's
    // file and the earlier one not at all.
    EXPECT_EQ(taken, (QStringList{"from-phone.png", "in-halves.png"}));
    EXPECT_TRUE(QFile::exists(home.file("data/Trash/files/from-phone.png")));
    EXPECT_TRUE(QFile::exists(downloads + "/from-browser.png"));
    EXPECT_TRUE(QFile::exists(downloads + "/already-there.png"));
}

} // namespace
} // namespace vq::shelf
