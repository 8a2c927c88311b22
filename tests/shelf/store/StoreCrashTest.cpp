#include "StoreFixture.h"

#include "foundation/PirkError.h"
#include "shelf/store/FilmIndex.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <csignal>
#include <random>
#include <thread>

namespace vq::shelf {
namespace {

using FilmStoreCrash = test::StoreFixture;

// What the helper said before it was killed: the store as its last finished change left it, and
// the change under way then, if any.
struct Reported {
    QList<QUuid> last;
    QByteArray change; // "append", "discard", ...; empty when none was under way
    QList<QUuid> changeIds;
};

QList<QUuid> idsFrom(const QList<QByteArray>& words)
{
    QList<QUuid> ids;
    for (const QByteArray& word : words) {
        ids.append(QUuid::fromString(QLatin1String(word)));
    }
    return ids;
}

Reported readReport(const QByteArray& output)
{
    Reported reported;
    for (const QByteArray& line : output.split('\n')) {
        QList<QByteArray> words = line.trimmed().split(' ');
        if (words.first() == "done") {
            reported.last = idsFrom(words.mid(1));
            reported.change.clear();
        } else if (words.first() == "begin" && words.size() >= 2) {
            reported.change = words[1];
            reported.changeIds = idsFrom(words.mid(2));
        }
    }
    return reported;
}

QList<QUuid> without(QList<QUuid> ids, const QList<QUuid>& gone)
{
    ids.removeIf([&gone](const QUuid& id) { return gone.contains(id); });
    return ids;
}

// The store after a restart holds what the last finished change left, or what the change under
// way would have left: never less than was reported.
QString checkAgainstReport(const Reported& reported, const QList<QUuid>& reopened)
{
    const QList<QUuid>& last = reported.last;
    if (reopened == last) {
        return {};
    }
    const QByteArray& change = reported.change;
    if ((change == "discard" || change == "remove") && reopened == without(last, reported.changeIds)) {
        return {};
    }
    if (change == "append" && reopened.size() == std::min<qsizetype>(last.size() + 1, FilmStore::kCapacity)) {
        const QList<QUuid> added = without(reopened, last);
        const QList<QUuid> evicted = without(last, reopened);
        if (added.size() == 1 && (evicted.isEmpty() || (evicted.size() == 1 && evicted.first() == last.last()))) {
            return {};
        }
    }
    if (change == "undo") {
        // Restored records can push the oldest out of a full store.
        const QList<QUuid> pushedOut = without(last, reopened);
        if (pushedOut.isEmpty()
            || (reopened.size() == FilmStore::kCapacity && pushedOut == last.mid(last.size() - pushedOut.size()))) {
            return {};
        }
    }
    QStringList text;
    for (const QUuid& id : last) {
        text.append(id.toString(QUuid::WithoutBraces).left(8));
    }
    QStringList found;
    for (const QUuid& id : reopened) {
        found.append(id.toString(QUuid::WithoutBraces).left(8));
    }
    return QStringLiteral("reported [%1] (then %2 under way), found [%3]")
        .arg(text.join(' '), QString::fromLatin1(change.isEmpty() ? "nothing" : change), found.join(' '));
}

// A helper process changes the store without pause on a slow disk and is killed at random
// moments; after each kill the store must open with every record it lists readable, and hold
// every change the helper reported done.
TEST_F(FilmStoreCrash, KeepsEveryReportedChangeThroughAKill)
{
    std::mt19937 random(20261216);
    int recordsSeen = 0;
    for (int round = 0; round < 60; ++round) {
        QProcess child;
        child.start(QStringLiteral(VQ_CRASH_CHILD), {folder(), QString::number(round)});
        ASSERT_TRUE(child.waitForStarted()) << round;
        // Let the helper finish a few changes first (how long they take depends on the machine's
        // load), then kill it at a random moment of the next ones.
        const int changesBeforeKill = 1 + int(random() % 6);
        QByteArray output;
        int changes = 0;
        while (changes <= changesBeforeKill) {
            if (!child.canReadLine()) {
                ASSERT_TRUE(child.waitForReadyRead(30'000))
                    << "round " << round << ": " << child.readAllStandardError().toStdString();
                continue;
            }
            const QByteArray line = child.readLine();
            output += line;
            changes += line.startsWith("done") ? 1 : 0;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 20'000));
        ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        ASSERT_TRUE(child.waitForFinished());
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit)
            << "round " << round << ": the helper stopped by itself: " << child.readAllStandardError().toStdString();
        output += child.readAllStandardOutput();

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
            const QString lost = checkAgainstReport(readReport(output), test::idsOf(store.records()));
            ASSERT_TRUE(lost.isEmpty()) << "round " << round << ": " << lost.toStdString();
            recordsSeen += int(store.records().size());
        } catch (const foundation::PirkError& error) {
            FAIL() << "round " << round << ": the store no longer opens: " << error.message().toStdString();
        }
        const QStringList leftovers =
            QDir(folder()).entryList({".partial-*", ".discard-*"}, QDir::AllEntries | QDir::Hidden);
        ASSERT_TRUE(leftovers.isEmpty()) << leftovers.join(", ").toStdString();
        m_store.reset();
    }
    EXPECT_GT(recordsSeen, 0) << "the helper never got to store anything";
}

} // namespace
} // namespace vq::shelf
