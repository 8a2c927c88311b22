// The received-images intake of the Downloads folder: the origin test, the scan's retries and
// batches on the fake clock, and the sessions.
#include "foundation/Png.h"
#include "platform/FakeClock.h"
#include "platform/Services.h"
#include "shelf/import/AirDropFolderAccess.h"
#include "shelf/import/AirDropOrigin.h"
#include "shelf/import/AirDropShelfMonitor.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <deque>

namespace vq::shelf {
namespace {

// Semicolon-separated, with the flags in the first field and the agent in the third. The two
// values differ in the agent alone, so a test that swaps one for the other changes the origin and
// nothing else.
const QByteArray kAirDropQuarantine = "0081;65a1b2c3;sharingd;";
const QByteArray kBrowserQuarantine = "0081;65a1b2c3;Firefox;";

// Entries go into the XML as they are, without escaping, so an entry holding an ampersand or an
// angle bracket would give a broken property list.
QByteArray whereFroms(const QStringList& entries)
{
    QByteArray xml = "<?xml version=\"1.0\"?><plist version=\"1.0\"><array>";
    for (const QString& entry : entries) {
        xml += "<string>" + entry.toUtf8() + "</string>";
    }
    return xml + "</array></plist>";
}

// A real picture that decodes, so a file added with the default bytes can go all the way through
// the intake.
QByteArray smallPng()
{
    QImage image(3, 2, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::blue);
    return foundation::pngData(image);
}

struct FakeFile {
    QString name;
    // The file's identity across renames: a test that changes the name leaves this key alone, as a
    // rename on disk keeps the inode.
    QString inodeKey;
    qint64 modifiedNs = 0;
    QByteArray bytes;
    std::optional<qint64> reportedSize; // the size lstat gives, when not the bytes' own
    QHash<QString, QByteArray> attributes;
    std::optional<QVariantMap> properties;
};

// A folder held in memory. Each call reads the list as it stands at that moment, so a test changes
// a file between two steps of the monitor by editing its entry. The counters are mutable because
// the calls they count are const.
class FakeDownloads final : public AirDropFolderAccess {
public:
    QString folder = QStringLiteral("/home/user/Downloads");
    bool hasFolder = true;
    int listError = 0;
    int watchError = 0;
    QList<FakeFile> files; // in listing order
    // Set by a successful watch and emptied by unwatch, so whether it holds a function tells
    // whether a watch is in place.
    std::function<void()> onChange;
    QStringList trashed;
    mutable int listings = 0;
    mutable QHash<QString, int> looks; // origin checks per name

    // An empty quarantine means that the attribute is absent. The reference points into the list
    // and holds until the next add, which may move the entries.
    FakeFile& add(const QString& name, qint64 modifiedNs, const QByteArray& quarantine = kAirDropQuarantine,
                  const QByteArray& bytes = smallPng())
    {
        FakeFile file;
        file.name = name;
        // The counter never goes back, even when a test clears the list, so a later file of the
        // same name is a new file to the monitor.
        file.inodeKey = QStringLiteral("1:%1").arg(++m_inodes);
        file.modifiedNs = modifiedNs;
        file.bytes = bytes;
        if (!quarantine.isEmpty()) {
            file.attributes.insert(kQuarantineAttribute, quarantine);
        }
        files.append(file);
        return files.last();
    }
    FakeFile* find(const QString& name)
    {
        for (FakeFile& file : files) {
            if (file.name == name) {
                return &file;
            }
        }
        return nullptr;
    }

    std::optional<QByteArray> extendedAttribute(const QString& path, const QString& name) const override
    {
        const FakeFile* file = byPath(path);
        // The quarantine alone is counted; reading the where-froms during the same check adds no
        // look.
        if (name == kQuarantineAttribute && file) {
            ++looks[file->name];
        }
        // A missing file and a missing attribute both give nullopt, while an attribute that is
        // there but empty gives an empty array.
        return file && file->attributes.contains(name) ? std::optional(file->attributes.value(name)) : std::nullopt;
    }
    std::optional<QVariantMap> quarantineProperties(const QString& path) const override
    {
        const FakeFile* file = byPath(path);
        return file ? file->properties : std::nullopt;
    }
    std::optional<QString> downloadsFolder() const override { return hasFolder ? std::optional(folder) : std::nullopt; }
    Listing list(const QString&) const override
    {
        ++listings;
        Listing listing;
        listing.error = listError;
        for (const FakeFile& file : files) {
            // Dot files are left out of the listing, though the other calls still find them by
            // path. Renaming one without its dot makes it appear with its old inode key.
            if (!file.name.startsWith(u'.')) {
                listing.names.append(file.name);
            }
        }
        return listing;
    }
    std::optional<AirDropFileStatus> status(const QString& path) const override
    {
        const FakeFile* file = byPath(path);
        if (!file) {
            return std::nullopt;
        }
        // The reported size lets a test claim 32,000,001 bytes without holding them; read still
        // gives the real, small content.
        return AirDropFileStatus{file->inodeKey, file->reportedSize.value_or(file->bytes.size()), file->modifiedNs,
                                 true};
    }
    std::optional<QByteArray> read(const QString& path) const override
    {
        const FakeFile* file = byPath(path);
        return file ? std::optional(file->bytes) : std::nullopt;
    }
    int watch(const QString&, std::function<void()> change) override
    {
        // A failing watch keeps no callback, so no event can come from it.
        if (watchError == 0) {
            onChange = std::move(change);
        }
        return watchError;
    }
    void unwatch() override { onChange = {}; }
    bool moveToTrash(const QString& path) override
    {
        // Only the name is recorded and the file stays listed. Later scans therefore meet it
        // again, which lets a test show that the monitor itself remembers what it has handled.
        trashed.append(path.section(u'/', -1));
        return true;
    }

private:
    const FakeFile* byPath(const QString& path) const
    {
        for (const FakeFile& file : files) {
            if (folder + u'/' + file.name == path) {
                return &file;
            }
        }
        return nullptr;
    }
    int m_inodes = 0;
};

// The monitor with its worker queue run by the test, on the fake clock.
class AirDropIntake : public ::testing::Test {
protected:
    // The callbacks capture the fixture, so a test may flip keepInFinder between two scans. Work
    // for the worker is queued here and runs when the test lets it; that makes it possible to stop
    // or restart the monitor at an exact point in between.
    AirDropIntake()
    {
        downloads = std::make_shared<FakeDownloads>();
        monitor = std::make_unique<AirDropShelfMonitor>(
            downloads, [this] { return keepInFinder; }, [this] { ++turnedOff; },
            [this](std::function<void()> work) { queue.push_back(std::move(work)); });
        // The connection is kept so that a test can replace this receiver, which answers at once
        // that every path of the batch was hung.
        importing = QObject::connect(
            monitor.get(), &AirDropShelfMonitor::imagesArrived,
            [this](const QList<QPair<QString, QImage>>& items, bool, const AirDropShelfMonitor::HungPaths& done) {
                QStringList names;
                QSet<QString> hung;
                for (const auto& [path, image] : items) {
                    names.append(path.section(u'/', -1));
                    hung.insert(path);
                }
                batches.append(names);
                done(hung);
            });
    }
    ~AirDropIntake() override
    {
        // As the monitor's own thread does before it ends: what was queued runs while the monitor
        // is still there; only its parting reset runs after.
        settle();
        monitor.reset();
        settle();
    }

    // Runs the worker's queue and the main thread's queued calls until both are quiet.
    void settle()
    {
        // Worker tasks post calls to the main thread and those may queue more work, so both sides
        // take turns. The limit turns an endless exchange into a failed test instead of a hang.
        for (int round = 0; round < 100; ++round) {
            QCoreApplication::processEvents();
            if (queue.empty()) {
                QCoreApplication::processEvents();
                if (queue.empty()) {
                    return;
                }
            }
            while (!queue.empty()) {
                // Taken out of the queue before it runs, because the task may push further work
                // onto the same queue.
                auto work = std::move(queue.front());
                queue.pop_front();
                work();
            }
        }
        FAIL() << "the worker never went quiet";
    }
    void advance(double seconds)
    {
        // In small steps, so that each hop the worker makes to the clock is taken in time.
        const double step = 0.01;
        // Repeated subtraction of 0.01 leaves a rounding remainder, and the tolerance keeps it
        // from costing one more tiny step. The last step is cut to what is left: 0.005 seconds
        // makes a single step of 0.005.
        for (double left = seconds; left > 1e-9; left -= step) {
            settle();
            clock->advance(std::min(step, left));
        }
        settle();
    }
    // Settling here finishes the first listing before the test goes on, so files added before this
    // call count as already present and files added after it as arrivals.
    void startWatching()
    {
        monitor->start();
        settle();
    }
    // A folder event, as the watch reports it on the worker.
    void touch()
    {
        // The callback is looked up when the task runs, not when it is queued, so an event that
        // comes after the watch has ended does nothing.
        queue.push_back([this] {
            if (downloads->onChange) {
                downloads->onChange();
            }
        });
        settle();
    }

    std::shared_ptr<platform::FakeClock> clock = std::make_shared<platform::FakeClock>();
    // As a member it puts the fake clock in place before the constructor's body builds the
    // monitor, and lets go of it after the destructor's body has destroyed the monitor.
    platform::ScopedService<platform::Clock> clockGuard{clock};
    std::shared_ptr<FakeDownloads> downloads;
    std::deque<std::function<void()>> queue;
    std::unique_ptr<AirDropShelfMonitor> monitor;
    QMetaObject::Connection importing;
    // One entry for each imagesArrived signal, holding the file names in the order they were
    // handed over.
    QList<QStringList> batches;
    bool keepInFinder = false;
    int turnedOff = 0;
};

TEST(AirDropOriginTest, ClassifiesByQuarantineThenPropertiesThenWhereFroms)
{
    struct Case {
        const char* what;
        std::optional<QByteArray> quarantine;
        std::optional<QVariantMap> properties;
        std::optional<QByteArray> whereFroms;
        AirDropOrigin expected;
    };
    const QVariantMap sharing{{kQuarantineAgentName, QStringLiteral("sharingd")}};
    const QVariantMap browser{{kQuarantineAgentBundle, QStringLiteral("org.mozilla.firefox")}};
    // The rows for flags 0082 and 0083 carry the same properties, so the flags alone decide: 0083
    // settles on other, 0082 passes the question on. The blank quarantine is given with its
    // length, as its leading NUL would otherwise end it at once. The row that is not UTF-8 names
    // sharingd and still comes out as other, which shows that its text is not used.
    const Case cases[] = {
        {"a browser's quarantine wins over where-froms", kBrowserQuarantine, std::nullopt, whereFroms({"Phone"}),
         AirDropOrigin::other},
        {"the agent in other letter case", "0081;1;SharingD;", std::nullopt, std::nullopt, AirDropOrigin::airDrop},
        {"no agent, flags 0083", "0083;1;;", sharing, std::nullopt, AirDropOrigin::other},
        {"no agent, flags 0082: the properties answer", "0082;1;;", sharing, std::nullopt, AirDropOrigin::airDrop},
        {"only NUL and blanks: the properties answer", QByteArray("\0 \t\r\n", 5), browser, std::nullopt,
         AirDropOrigin::other},
        {"not UTF-8: the properties answer", "\xff\xfe;1;sharingd;", browser, std::nullopt, AirDropOrigin::other},
        {"nothing at all", std::nullopt, std::nullopt, std::nullopt, AirDropOrigin::unknown},
        {"blank where-froms", std::nullopt, std::nullopt, whereFroms({"", "  "}), AirDropOrigin::unknown},
        {"a device name", std::nullopt, std::nullopt, whereFroms({"Ana's Phone"}), AirDropOrigin::airDrop},
        {"any web address", std::nullopt, std::nullopt, whereFroms({"Phone", "https://x.test/a.png"}),
         AirDropOrigin::other},
        {"a data address", std::nullopt, std::nullopt, whereFroms({"DATA:image/png;base64,AA"}), AirDropOrigin::other},
        {"where-froms not a list of texts", std::nullopt, std::nullopt, "<plist><dict/></plist>",
         AirDropOrigin::unknown},
        {"where-froms not a property list", std::nullopt, std::nullopt, "\x01\x02garbage", AirDropOrigin::unknown},
    };
    for (const Case& c : cases) {
        FakeDownloads downloads;
        // The quarantine is passed even when the case has none, since leaving it out would give
        // the file the AirDrop default.
        FakeFile& file = downloads.add(QStringLiteral("a.png"), 1, c.quarantine.value_or(QByteArray()));
        if (c.quarantine && c.quarantine->isEmpty()) {
            file.attributes.insert(kQuarantineAttribute, *c.quarantine);
        }
        file.properties = c.properties;
        if (c.whereFroms) {
            file.attributes.insert(kWhereFromsAttribute, *c.whereFroms);
        }
        EXPECT_EQ(classifyAirDropOrigin(downloads.folder + "/a.png", downloads), c.expected) << c.what;
    }
}

TEST(AirDropOriginTest, TellsImageExtensions)
{
    // Letter case does not matter. The refused ones below include the suffixes of unfinished
    // downloads and the empty text of a name without an extension.
    for (const char* image : {"JPG", "Heic", "png", "dng", "jp2"}) {
        EXPECT_TRUE(isAirDropImageExtension(QString::fromLatin1(image))) << image;
    }
    for (const char* other : {"crdownload", "download", "part", "pdf", "txt", ""}) {
        EXPECT_FALSE(isAirDropImageExtension(QString::fromLatin1(other))) << other;
    }
}

TEST_F(AirDropIntake, ABurstOfEventsMakesOneScanAfterTheLastOne)
{
    startWatching();
    // The start has already listed the folder, so the test compares with this count and not with
    // zero.
    const int before = downloads->listings;
    for (int i = 0; i < 20; ++i) {
        touch();
        advance(0.005);
    }
    // The last event is 0.005 seconds old when the loop ends, so this reaches 0.155 after it and
    // the next step 0.175; the scan falls in between. A wait counted from the first event would
    // have ended before this point.
    advance(0.15);
    EXPECT_EQ(downloads->listings, before);
    advance(0.02);
    EXPECT_EQ(downloads->listings, before + 1);
    advance(1.0);
    EXPECT_EQ(downloads->listings, before + 1);
}

TEST_F(AirDropIntake, HandsImagesOverInBatchesOfTenOldestFirst)
{
    startWatching();
    // Added newest first, so the listing order is the reverse of the expected one and the order
    // has to come from the modification times.
    for (int i = 25; i >= 1; --i) {
        downloads->add(QStringLiteral("IMG %1.jpg").arg(i), i, kAirDropQuarantine, smallPng());
    }
    touch();
    advance(2.0);
    ASSERT_EQ(batches.size(), 3);
    EXPECT_EQ(batches[0].size(), 10);
    EXPECT_EQ(batches[0].first(), "IMG 1.jpg");
    EXPECT_EQ(batches[1].first(), "IMG 11.jpg");
    EXPECT_EQ(batches[2], (QStringList{"IMG 21.jpg", "IMG 22.jpg", "IMG 23.jpg", "IMG 24.jpg", "IMG 25.jpg"}));
    EXPECT_EQ(downloads->trashed.size(), 25) << "shelf only: what was hung leaves Downloads";
    // The fake still lists all 25 files, so a new scan sees them again and must recognise them.
    touch();
    advance(1.0);
    EXPECT_EQ(batches.size(), 3) << "a hung file is never offered again";
}

TEST_F(AirDropIntake, RetriesWithinTheirLimitsThenGivesUpForGood)
{
    struct Case {
        const char* what;
        std::function<void(FakeDownloads&)> arrive;
        // Origin checks made by the time the file is given up, read from the fake's count; a file
        // settled at its first check has one.
        int looks;
    };
    const Case cases[] = {
        {"stays empty", [](FakeDownloads& d) { d.add("x.png", 1, kAirDropQuarantine, QByteArray()); }, 7},
        // One look more than its tries: the first sighting only starts the wait for a steady file.
        {"never decodes", [](FakeDownloads& d) { d.add("x.png", 1, kAirDropQuarantine, "not a picture"); }, 7},
        {"origin stays undetermined", [](FakeDownloads& d) { d.add("x.png", 1, QByteArray()); }, 4},
        {"from a browser", [](FakeDownloads& d) { d.add("x.png", 1, kBrowserQuarantine); }, 1},
        {"received but no image", [](FakeDownloads& d) { d.add("x.pdf", 1); }, 0},
        {"over 32,000,000 bytes", [](FakeDownloads& d) { d.add("x.png", 1).reportedSize = 32'000'001; }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        downloads->files.clear();
        downloads->looks.clear();
        batches.clear();
        // A new session for each row, begun with an empty folder, so the row's file counts as an
        // arrival and not as already present.
        startWatching();
        c.arrive(*downloads);
        touch();
        advance(3.0);
        EXPECT_EQ(downloads->looks.value("x.png"), c.looks);
        EXPECT_TRUE(batches.isEmpty());
        // Known for good: even metadata that comes later changes nothing.
        downloads->files.first().attributes.insert(kQuarantineAttribute, kAirDropQuarantine);
        // The new attribute changes neither size nor time, so the file given up is not reopened by
        // this event.
        touch();
        advance(1.0);
        EXPECT_EQ(downloads->looks.value("x.png"), c.looks);
        EXPECT_TRUE(batches.isEmpty());
    }
}

// A writer gives no sign that it is done: a file is read once its size and time hold still, and a
// file given up half-written is looked at again when it changes.
TEST_F(AirDropIntake, AFileStillBeingWrittenIsHungOnceWhole)
{
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    const QByteArray whole = foundation::pngData(picture);
    struct Case {
        const char* what;
        QByteArray first; // what the writer leaves before its pause
    };
    // The half keeps the PNG signature but lacks its end, so it starts like a picture and cannot
    // be read whole.
    const Case cases[] = {
        {"half of it", whole.left(whole.size() / 2)},
        {"nothing yet", QByteArray()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        downloads->files.clear();
        downloads->trashed.clear();
        batches.clear();
        startWatching();
        downloads->add("x.png", 1, kAirDropQuarantine, c.first);
        touch();
        advance(8.0); // the writer pauses far longer than the tries last
        EXPECT_TRUE(batches.isEmpty());
        EXPECT_TRUE(downloads->trashed.isEmpty()) << "nothing half-written leaves Downloads";
        FakeFile& file = *downloads->find("x.png");
        file.bytes = whole;
        // The inode key stays the same; the new size and time are what tell the monitor to look at
        // this file again.
        file.modifiedNs = 2;
        touch(); // its writer lets go of it
        advance(1.0);
        EXPECT_EQ(batches, QList<QStringList>{{"x.png"}});
        EXPECT_EQ(downloads->trashed, QStringList{"x.png"});
    }

    // A whole picture that keeps growing (its writer appends) waits until it holds still.
    downloads->files.clear();
    batches.clear();
    startWatching();
    FakeFile& growing = downloads->add("y.png", 1, kAirDropQuarantine, whole);
    touch();
    // The loop lasts 4 seconds, longer than the 3 in which the retry test sees its files given up,
    // so changes must not use up the tries. The zeros come after the PNG's end and leave the
    // picture readable.
    for (int step = 0; step < 20; ++step) {
        advance(0.2);
        growing.bytes.append(QByteArray(64, '\0'));
        growing.modifiedNs += 1;
    }
    EXPECT_TRUE(batches.isEmpty());
    // No further event is sent: the monitor has to come back to the file by itself once it holds
    // still.
    advance(1.0);
    EXPECT_EQ(batches, QList<QStringList>{{"y.png"}});
}

TEST_F(AirDropIntake, TakesWhatArrivesAfterTheStartInTheFileManagersOrder)
{
    downloads->add("old.png", 1);
    startWatching();
    downloads->find("old.png")->modifiedNs = 50; // changed later: still not received now
    downloads->add("photo 10.png", 7);
    downloads->add("photo 2.png", 7);
    // Exactly at the limit and still taken; the retry test has one byte more refused.
    downloads->add("limit.png", 8).reportedSize = 32'000'000;
    downloads->add(".hidden.png", 9);
    downloads->add("big.png.crdownload", 9);
    touch();
    advance(1.0);
    ASSERT_EQ(batches.size(), 1);
    // Both photos have time 7, so the name decides, with its number read as a number: 2 before 10.
    // The later time 8 puts limit.png last.
    EXPECT_EQ(batches[0], (QStringList{"photo 2.png", "photo 10.png", "limit.png"}));

    // Unfinished downloads keep their inode when they take their final name.
    downloads->find(".hidden.png")->name = "shown.png";
    downloads->find("big.png.crdownload")->name = "big.png";
    // Neither file was marked as known under its unfinished name, or the unchanged inode would
    // keep it out now. Both have time 9, so they come out by name.
    touch();
    advance(1.0);
    ASSERT_EQ(batches.size(), 2);
    EXPECT_EQ(batches[1], (QStringList{"big.png", "shown.png"}));
}

TEST_F(AirDropIntake, KeepInFinderLeavesTheFilesAndUnhungFilesStay)
{
    keepInFinder = true;
    startWatching();
    downloads->add("a.png", 1);
    touch();
    advance(1.0);
    EXPECT_EQ(batches.size(), 1);
    EXPECT_TRUE(downloads->trashed.isEmpty());

    keepInFinder = false;
    // The fixture's receiver would report b.png as hung, so it has to go before another one
    // answers.
    QObject::disconnect(importing);
    QObject::connect(monitor.get(), &AirDropShelfMonitor::imagesArrived,
                     [](const QList<QPair<QString, QImage>>&, bool, const AirDropShelfMonitor::HungPaths& done) {
                         done({}); // the shelf took none
                     });
    downloads->add("b.png", 2);
    touch();
    advance(1.0);
    // Moving is allowed again by now, so b.png stays because it was not reported as hung. The
    // earlier a.png is not moved after the fact either.
    EXPECT_TRUE(downloads->trashed.isEmpty());
}

TEST_F(AirDropIntake, AStopDropsWhatItsSessionHadUnderWay)
{
    startWatching();
    downloads->add("a.png", 1);
    touch();
    // The scan runs and hands its batch to the main thread; the stop comes before it arrives.
    advance(0.2); // seen once: it must hold still a moment
    // The clock is moved directly and the queue run by hand, because settle would also deliver the
    // main thread's calls. This way the batch is still waiting when the stop comes.
    clock->advance(0.3);
    while (!queue.empty()) {
        auto work = std::move(queue.front());
        queue.pop_front();
        work();
    }
    monitor->stop();
    settle();
    EXPECT_TRUE(batches.isEmpty());
    EXPECT_TRUE(downloads->trashed.isEmpty());
    EXPECT_FALSE(monitor->isRunning());
    EXPECT_FALSE(downloads->onChange) << "the watch ends with its session";

    // Nothing was marked known: a new session judges the file again, as present at its start.
    downloads->add("b.png", 2);
    startWatching();
    downloads->add("c.png", 3);
    touch();
    advance(1.0);
    ASSERT_EQ(batches.size(), 1);
    // Both a.png and b.png lay in the folder when this session began, so neither counts as
    // received.
    EXPECT_EQ(batches[0], QStringList{"c.png"});

    // Two starts in a row leave one watch; a stop before the worker ran leaves none.
    monitor->start();
    monitor->start();
    settle();
    EXPECT_TRUE(downloads->onChange);
    monitor->start();
    // The start's work is still queued here. When settle runs it, its session is already over and
    // it must not leave a watch behind.
    monitor->stop();
    settle();
    EXPECT_FALSE(downloads->onChange);
    EXPECT_FALSE(monitor->isRunning());
}

TEST_F(AirDropIntake, AFolderThatMayNotBeReadSwitchesTheIntakeOff)
{
    int denied = 0;
    int prompts = 0;
    QObject::connect(monitor.get(), &AirDropShelfMonitor::permissionDenied, [&denied] { ++denied; });
    QObject::connect(monitor.get(), &AirDropShelfMonitor::waitingForSystemPrompt, [&prompts] { ++prompts; });

    downloads->listError = EACCES;
    startWatching();
    advance(0.2);
    // The listing failed at once, so although 0.2 seconds have passed no system prompt is
    // reported.
    EXPECT_EQ(std::make_tuple(monitor->isRunning(), turnedOff, denied, prompts), std::make_tuple(false, 1, 1, 0));

    downloads->listError = EIO; // any other failure stops quietly; the switch stays on
    startWatching();
    EXPECT_EQ(std::make_tuple(monitor->isRunning(), turnedOff, denied), std::make_tuple(false, 1, 1));

    downloads->listError = 0;
    // The listing succeeds this time and the watch is refused; EPERM counts as a denial just as
    // EACCES does.
    downloads->watchError = EPERM;
    startWatching();
    EXPECT_EQ(std::make_tuple(monitor->isRunning(), turnedOff, denied), std::make_tuple(false, 2, 2));

    // A failure that arrives after a later start is no longer this session's.
    downloads->watchError = EACCES;
    monitor->start();
    // The queue was empty before the start, so its front is that start's task. The failure is only
    // posted to the main thread, and the second start comes before it is delivered.
    queue.front()(); // the first start's worker fails...
    queue.pop_front();
    downloads->watchError = 0;
    monitor->start(); // ...but a newer start came first
    settle();
    EXPECT_EQ(std::make_tuple(monitor->isRunning(), turnedOff, denied), std::make_tuple(true, 2, 2));

    downloads->hasFolder = false;
    startWatching();
    EXPECT_FALSE(monitor->isRunning());
}

TEST_F(AirDropIntake, AListingStillPendingAfterAMomentLetsTheOwnerGetOutOfTheWay)
{
    int prompts = 0;
    QObject::connect(monitor.get(), &AirDropShelfMonitor::waitingForSystemPrompt, [&prompts] { ++prompts; });
    monitor->start(); // the worker is held: its listing has not come back
    // The clock is moved directly, since the fixture's advance would run the held worker and let
    // its listing come back.
    clock->advance(0.15);
    EXPECT_EQ(prompts, 1);
    settle();
    monitor->start();
    settle(); // listed at once
    clock->advance(0.15);
    monitor->start();
    monitor->stop(); // stopped within the moment
    clock->advance(0.15);
    // The count still stands at one: a listing that came back in time and a session that was
    // stopped both cancel the notice.
    EXPECT_EQ(prompts, 1);
}

} // namespace
} // namespace vq::shelf
