#include "StoreFixture.h"

#include "foundation/PirkError.h"
#include "shelf/store/FilmIndex.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <csignal>
#include <random>
#include <thread>

namespace vq {
namespace {

using FilmStoreCrash = test::StoreFixture;

// A helper process changes the store without pause and is killed at random moments; after each
// kill the store must open, and every record it lists must have its files, readable.
TEST_F(FilmStoreCrash, SurvivesBeingKilledAtAnyMoment)
{
    std::mt19937 random(20261216);
    int recordsSeen = 0;
    for (int round = 0; round < 60; ++round) {
        QProcess child;
        child.start(QStringLiteral(VQ_CRASH_CHILD), {folder(), QString::number(round)});
        ASSERT_TRUE(child.waitForStarted()) << round;
        // Let the helper finish a few changes first (how long they take depends on the machine's
        // load), then kill it at a random moment of the next ones.
        const int changesBeforeKill = int(random() % 4);
        int lines = 0;
        while (lines < 1 + changesBeforeKill) {
            if (!child.canReadLine()) {
                ASSERT_TRUE(child.waitForReadyRead(30'000))
                    << "round " << round << ": " << child.readAllStandardError().toStdString();
                continue;
            }
            child.readLine();
            ++lines;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 20'000));
        ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        ASSERT_TRUE(child.waitForFinished());
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit)
            << "round " << round << ": the helper stopped by itself: " << child.readAllStandardError().toStdString();

        // What the kill left on disk, before opening repairs anything: a whole index whose
        // records all have their files.
        QFile index(path("index.json"));
        if (index.open(QIODevice::ReadOnly)) {
            QList<FilmRecord> listed;
            ASSERT_NO_THROW(listed = decodeFilmIndex(index.readAll())) << "round " << round;
            for (const FilmRecord& record : listed) {
                for (const QString& name : record.storedFileNames()) {
                    ASSERT_TRUE(QFile::exists(path(name))) << "round " << round << ": " << name.toStdString();
                }
            }
        }

        try {
            FilmStore& store = reopen();
            ASSERT_LE(store.records().size(), FilmStore::kCapacity);
            for (const FilmRecord& record : store.records()) {
                ASSERT_FALSE(store.loadImage(record.id).isNull()) << "round " << round << ": unreadable poster";
            }
            recordsSeen += int(store.records().size());
        } catch (const PirkError& error) {
            FAIL() << "round " << round << ": the store no longer opens: " << error.message().toStdString();
        }
        const QStringList leftovers = QDir(folder()).entryList({".partial-*", ".discard-*"}, QDir::AllEntries | QDir::Hidden);
        ASSERT_TRUE(leftovers.isEmpty()) << leftovers.join(", ").toStdString();
        m_store.reset();
    }
    EXPECT_GT(recordsSeen, 0) << "the helper never got to store anything";
}

} // namespace
} // namespace vq
