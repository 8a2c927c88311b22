/*
 * Exercises a preferences store kept in a JSON file, inside a temporary home made afresh for each
 * fixture test. Most tests change values through one store, let flush() or the store's destruction
 * put them on disk, then open a second store on the same path to see what was really saved. Others
 * plant something unusable at that path first and check what the load reports, what becomes of the
 * planted item and whether new values can still be saved.
 */
#include "platform/FakeClock.h"
#include "platform/FilePreferences.h"
#include "platform/Services.h"

#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QPoint>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <sys/stat.h>

using vq::platform::FakeClock;
using vq::platform::FilePreferences;

namespace {

class FilePreferencesTest : public ::testing::Test {
protected:
    QString path() const { return home.file("config/vorquell/preferences.json"); }

    // The ASSERT here ends only this helper, not the calling test, which carries on after a failed
    // open.
    void writeFile(const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path()).absolutePath());
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    vq::test::TempHome home;
};

} // namespace

TEST_F(FilePreferencesTest, KeepsEveryTypeApartAcrossARestart)
{
    EXPECT_EQ(FilePreferences::defaultPath(), path());
    const QVariantMap nested{{"on", true}, {"list", QVariantList{qlonglong(1), 1.0, "1"}}};
    // Chosen so that a careless trip through JSON would confuse them: 1440.0 could come back as an
    // integer, the string "true" as a bool, and 2^62 + 1 would be rounded if it passed through a
    // double. The byte array gives its length because it starts with a NUL.
    const QList<QPair<QString, QVariant>> values = {
        {"bool", true},
        {"integer", qlonglong(4611686018427387905)}, // 2^62 + 1 survives exactly
        {"wholeDouble", 1440.0},
        {"double", -0.1},
        {"nan", std::numeric_limits<double>::quiet_NaN()},
        {"infinity", std::numeric_limits<double>::infinity()},
        {"string", QStringLiteral("true")},
        {"data", QByteArray("\0\x01\xff{\"", 5)},
        {"emptyData", QByteArray("")},
        {"array", QVariantList{false, qlonglong(2), QStringLiteral("x"), QByteArray("b")}},
        {"dictionary", nested},
    };
    FilePreferences writer(path());
    for (const auto& [key, value] : values) {
        writer.setValue(key, value);
    }
    writer.setValue("int", 3); // widened to a 64-bit integer
    writer.setValue("gone", "soon");
    writer.remove("gone");

    // Read while the writer still lives, once its changes are on disk.
    ASSERT_TRUE(writer.flush());
    FilePreferences reader(path());
    EXPECT_TRUE(reader.setAsidePath().isEmpty());
    for (const auto& [key, value] : values) {
        const auto read = reader.value(key);
        ASSERT_TRUE(read) << key.toStdString();
        EXPECT_EQ(read->metaType(), value.metaType()) << key.toStdString();
        // NaN compares unequal even to itself, so equality cannot be used for this key.
        if (key == "nan") {
            EXPECT_TRUE(std::isnan(read->toDouble()));
        } else {
            EXPECT_EQ(*read, value) << key.toStdString();
        }
    }
    EXPECT_EQ(reader.value("int")->metaType().id(), QMetaType::LongLong);
    EXPECT_FALSE(reader.contains("gone"));
    // Hidden files are listed too, so a leftover temporary file beside the real one would show up.
    EXPECT_EQ(QDir(QFileInfo(path()).absolutePath()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"preferences.json"});
}

// A burst of changes is one write, a moment later and without waiting for an exit; what is still
// gathered when the store goes is written then.
TEST_F(FilePreferencesTest, ChangesAreGatheredAndWrittenAMomentLater)
{
    // Clock and guard are declared before the store, so they outlive it and its last write still
    // happens under the fake clock.
    auto clock = std::make_shared<FakeClock>();
    vq::platform::ScopedService<vq::platform::Clock> guard(clock);
    // Opens a new store on each call, so the answer comes from disk and not from the memory of the
    // store under test.
    const auto stored = [this](const QString& key) { return FilePreferences(path()).value(key); };
    {
        FilePreferences preferences(path());
        // The last step sets 40 / 10.0 = 4.0, the one value of the burst that should reach the
        // disk.
        for (int step = 1; step <= 40; ++step) {
            preferences.setValue("scale", step / 10.0);
        }
        preferences.setValue("gone", true);
        preferences.remove("gone");
        clock->advance(FilePreferences::kWriteDelay / 2);
        preferences.setValue("late", "x"); // does not push the write back
        EXPECT_FALSE(QFileInfo::exists(path())) << "written before the moment passed";

        // The two halves add up to one full delay, counted from the burst and not from "late".
        clock->advance(FilePreferences::kWriteDelay / 2);
        ASSERT_TRUE(preferences.flush());
        EXPECT_EQ(stored("scale"), 4.0);
        EXPECT_EQ(stored("late"), "x");
        EXPECT_FALSE(stored("gone"));

        // The clock is not advanced again, so the disk keeps 4.0 until the end of this block
        // destroys the store, which writes 0.5.
        preferences.setValue("scale", 0.5);
        EXPECT_EQ(stored("scale"), 4.0);
    }
    EXPECT_EQ(stored("scale"), 0.5) << "the last change was lost with the store";
    EXPECT_EQ(QDir(QFileInfo(path()).absolutePath()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"preferences.json"});
}

TEST_F(FilePreferencesTest, AFailedWriteIsReportedByFlush)
{
    const QString blocked = home.file("config/blocker/preferences.json");
    // The temporary QFile creates an empty file and closes it at the end of the statement; no
    // folder of that name can then be made.
    QFile(home.file("config/blocker")).open(QIODevice::WriteOnly); // a file where its folder goes
    FilePreferences unwritable(blocked);
    unwritable.setValue("k", true);
    EXPECT_FALSE(unwritable.flush());
    EXPECT_TRUE(unwritable.boolValue("k")) << "the value holds for this run";
}

TEST_F(FilePreferencesTest, AnUnreadableFileIsMovedAsideAndDefaultsAreUsed)
{
    // Well-formed JSON with the right format and version, but 1.5 is no integer: one bad value is
    // enough to have the whole file set aside.
    const QByteArray wrongValue = R"({"format":"vorquell-preferences","version":1,"values":{"a":{"integer":1.5}}})";
    for (const QByteArray& content : {QByteArray("{ not json"), QByteArray(""), QByteArray("{}"), wrongValue}) {
        writeFile(content);
        {
            // The inner block destroys the store, so "fresh" is written before the check below
            // reads the file again.
            FilePreferences preferences(path());
            ASSERT_FALSE(preferences.setAsidePath().isEmpty()) << content.constData();
            ASSERT_TRUE(preferences.loadProblem());
            EXPECT_EQ(preferences.loadProblem()->kind, vq::platform::PreferencesLoadProblem::Kind::setAside);
            EXPECT_EQ(preferences.loadProblem()->setAsidePath, preferences.setAsidePath());
            EXPECT_TRUE(preferences.all().isEmpty());
            QFile aside(preferences.setAsidePath());
            ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
            // The bytes must survive the move unchanged, so that the user's old settings can still
            // be recovered by hand.
            EXPECT_EQ(aside.readAll(), content);
            preferences.setValue("fresh", true);
        }
        EXPECT_TRUE(FilePreferences(path()).boolValue("fresh")) << content.constData();
        QFile::remove(path());
    }
}

TEST_F(FilePreferencesTest, AFileThatCannotBeOpenedIsMovedAsideToo)
{
    QDir().mkpath(path()); // a folder where the file should be
    // A file inside shows that the folder is moved whole, not emptied or replaced.
    QFile(path() + "/inside").open(QIODevice::WriteOnly);
    FilePreferences preferences(path());
    ASSERT_FALSE(preferences.setAsidePath().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(preferences.setAsidePath() + "/inside"));
    preferences.setValue("k", qlonglong(1));
    ASSERT_TRUE(preferences.flush());
    EXPECT_EQ(FilePreferences(path()).integerValue("k"), 1);
}

// A newer version's file is that version's: read nothing, change nothing, say so.
TEST_F(FilePreferencesTest, ANewerVersionsFileIsLeftAlone)
{
    // The value itself is valid, so its absence after loading comes from the version number alone.
    const QByteArray newer = R"({"format":"vorquell-preferences","version":9,"values":{"a":{"integer":1}}})";
    writeFile(newer);
    {
        // Scoped so that the store's destruction, which would otherwise write "fresh", is over
        // before the file is compared.
        FilePreferences preferences(path());
        EXPECT_TRUE(preferences.setAsidePath().isEmpty());
        ASSERT_TRUE(preferences.loadProblem());
        EXPECT_EQ(preferences.loadProblem()->kind, vq::platform::PreferencesLoadProblem::Kind::newerVersion);
        EXPECT_FALSE(preferences.contains("a"));
        preferences.setValue("fresh", true);
        EXPECT_TRUE(preferences.boolValue("fresh")) << "changes hold for this run";
    }
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), newer);
    EXPECT_EQ(QDir(QFileInfo(path()).absolutePath()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"preferences.json"});
}

// A pipe where the file should be once blocked the start for good (with SIGTERM not yet handled).
TEST_F(FilePreferencesTest, APipeInPlaceOfTheFileIsSetAsideWithoutWaiting)
{
    QDir().mkpath(QFileInfo(path()).absolutePath());
    // Opening a pipe for reading normally blocks until a writer appears, and none ever does here,
    // so a plain open would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path()).constData(), 0600), 0);
    FilePreferences preferences(path());
    ASSERT_TRUE(preferences.loadProblem());
    EXPECT_EQ(preferences.loadProblem()->kind, vq::platform::PreferencesLoadProblem::Kind::setAside);
    // The path must be free again, or the flush below could not put a regular file there.
    EXPECT_FALSE(QFileInfo::exists(path()));
    preferences.setValue("k", qlonglong(2));
    ASSERT_TRUE(preferences.flush());
    EXPECT_EQ(FilePreferences(path()).integerValue("k"), 2);
}

TEST_F(FilePreferencesTest, AValueOfAnUnsupportedTypeIsNotStored)
{
    FilePreferences preferences(path());
    // The value is dropped at once, not merely left out of the file: even this store does not hold
    // it.
    preferences.setValue("point", QPoint(1, 2));
    EXPECT_FALSE(preferences.contains("point"));
}

TEST(PreferencesService, IsInMemoryUnderTheFakePlatform)
{
    // The variable has to be set while the service is made; it is cleared straight afterwards so
    // that later tests in this process do not see it.
    qputenv("VORQUELL_PLATFORM", "fake");
    const auto preferences = vq::platform::makeDefaultService<vq::platform::Preferences>();
    qunsetenv("VORQUELL_PLATFORM");
    EXPECT_NE(dynamic_cast<vq::platform::MemoryPreferences*>(preferences.get()), nullptr);
    EXPECT_EQ(dynamic_cast<FilePreferences*>(preferences.get()), nullptr);
}
