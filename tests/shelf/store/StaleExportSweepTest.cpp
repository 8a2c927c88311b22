/*
 * Checks what sweepStaleDragExports() takes out of the hand-out folders below the private
 * temporary folder, and what it leaves there. A fake clock supplies the present, entries get
 * modification times counted back from it, and the listing after the sweep is compared with the
 * names that should remain. Age and name prefix both decide, so the entries vary in both.
 */
#include "platform/FakeClock.h"
#include "platform/Services.h"
#include "platform/TemporaryFolder.h"
#include "shelf/store/StaleExportSweep.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace vq::shelf {
namespace {

// Makes path with the given modification time (seconds since 1970).
void makeEntry(const QString& path, double modified, bool folder = false)
{
    if (folder) {
        QDir().mkpath(path + "/inside");
    } else {
        QFile(path).open(QIODevice::WriteOnly);
    }
    // Set last, because creating "inside" gives the folder itself a fresh modification time.
    const timespec times[2] = {{time_t(modified), 0}, {time_t(modified), 0}};
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
}

TEST(StaleExportSweep, RemovesHandOutCopiesOlderThanADay)
{
    vq::test::TempHome home;
    auto clock = std::make_shared<platform::FakeClock>(1000.0, 2'000'000'000.0);
    platform::ScopedService<platform::Clock> clockGuard(clock);
    const QString exports = *platform::privateTemporaryFolder() + "/Vorquell-Drag-Exports";
    QDir().mkpath(exports);
    const double now = clock->wallTime();

    // The limit lies at 86'400 seconds: 86'401 is past it and goes, 86'399 is short of it and
    // stays. The two entries aged 900'000 stay because their names lack this folder's prefix.
    makeEntry(exports + "/Vorquell-old.png", now - 86'401);
    makeEntry(exports + "/Vorquell-old-folder", now - 90'000, true);
    makeEntry(exports + "/Vorquell-young.png", now - 86'399);
    makeEntry(exports + "/mine.png", now - 900'000);
    makeEntry(exports + "/Pirk-old.png", now - 900'000);
    // "Pirk-Drag-Exports" is missing altogether: skipped without a word.

    sweepStaleDragExports();
    QStringList left = QDir(exports).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    // A plain string sort puts capitals before small letters, hence mine.png comes last.
    left.sort();
    EXPECT_EQ(left, (QStringList{"Pirk-old.png", "Vorquell-young.png", "mine.png"}));

    const QString former = *platform::privateTemporaryFolder() + "/Pirk-Drag-Exports";
    QDir().mkpath(former);
    makeEntry(former + "/Pirk-old.png", now - 86'401);
    // Just as old as its neighbour, but in this folder only the "Pirk-" prefix is swept.
    makeEntry(former + "/Vorquell-old.png", now - 86'401);
    sweepStaleDragExports();
    EXPECT_EQ(QDir(former).entryList(QDir::Files), QStringList{"Vorquell-old.png"});
}

} // namespace
} // namespace vq::shelf
