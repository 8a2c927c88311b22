/*
 * Checks the recording code from the chosen area and quality setting through to the finished file:
 * output size, stored settings, file and folder names, the disk check, and the joining of segments
 * into one MP4. The file tests run on real files in temporary folders, with segments encoded by
 * the fixture's helpers and judged afterwards through ffprobe and ffmpeg. Expected failures are
 * compared by their exact message text, caught through a small wrapper. Where a test compares a
 * segment before and after a call, it reads the first state beforehand, because joining or moving
 * takes the source away.
 */
#include "RecordingFixture.h"

#include "foundation/PirkError.h"
#include "platform/FakeMounts.h"
#include "platform/PlatformError.h"
#include "platform/Preferences.h"
#include "recording/RecordingFiles.h"
#include "recording/RecordingGeometry.h"
#include "recording/RecordingQuality.h"
#include "recording/media/SegmentWriter.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace vq;
using namespace vq::recording;

namespace {

// Gives the permission bits alone, without the file type. If stat fails, the zeroed struct yields
// 0, so a missing file shows up as a failed comparison with 0600 or 0700.
int modeOf(const QString& path)
{
    struct stat info {};
    stat(QFile::encodeName(path).constData(), &info);
    return int(info.st_mode & 0777);
}

// Turns the outcome of a call into a text to compare. Success gives a marker no real message uses
// here, so a refusal that did not happen also fails the comparison. An exception that is not a
// PirkError passes through and fails the test.
QString messageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const foundation::PirkError& error) {
        return error.message();
    }
    return QStringLiteral("<no error>");
}

} // namespace

// Each case gives an area in points, the display's size, the scale to pixels and the quality, with
// the size that must come out.
TEST(RecordingGeometry, FitsPresetsWithoutEnlarging)
{
    struct Case {
        QRectF rect;
        QSizeF display;
        double scale;
        RecordingQuality quality;
        QSizeF output;
    };
    // In the second case 1512 × 982 points at scale 2 are 3024 × 1964 pixels; fitting the height
    // to 1440 makes the width 2217.2, which goes down to the even 2216. The first case already
    // fits and stays as it is. The fifth is a tall area: its 1800 pixels of height are kept under
    // the 1080p preset, so the limit cannot be a plain height of 1080. In the sixth an odd width
    // of 33 becomes 32.
    const QList<Case> cases = {
        {{0, 0, 1512, 982}, {1512, 982}, 2, RecordingQuality::uhd4k60, {3024, 1964}},
        {{0, 0, 1512, 982}, {1512, 982}, 2, RecordingQuality::qhd2k60, {2216, 1440}},
        {{0, 0, 1512, 982}, {1512, 982}, 2, RecordingQuality::fullHD1080p30, {1662, 1080}},
        {{0, 0, 2560, 1440}, {2560, 1440}, 2, RecordingQuality::uhd4k60, {3840, 2160}},
        {{10, 10, 400, 900}, {1512, 982}, 2, RecordingQuality::fullHD1080p30, {800, 1800}},
        {{0, 0, 33, 40}, {100, 100}, 1, RecordingQuality::uhd4k60, {32, 40}},
        // Reaching past the right edge: clipped to the display first.
        {{1480, 0, 100, 100}, {1512, 982}, 1, RecordingQuality::uhd4k60, {32, 100}},
        // A negative size is standardised.
        {{100, 100, -50, -60}, {200, 200}, 1, RecordingQuality::uhd4k60, {50, 60}},
    };
    for (const Case& c : cases) {
        const RecordingGeometry g = makeRecordingGeometry(c.rect, c.display, c.scale, c.quality);
        EXPECT_EQ(g.outputSize, c.output) << c.rect.x() << "," << c.rect.width() << " q" << int(c.quality);
        // Holds whatever the preset: a small area keeps its own pixels rather than being scaled up
        // to fill the limit.
        EXPECT_LE(g.outputSize.width(), g.pixelSize.width());
    }
    // Three ways to the same message: clipping at the display's edge leaves 1512 - 1490 = 22
    // points of width, a height of 31 is one point short, and a scale of 0 gives no pixels at all.
    // The clipped case shows that the minimum is tested after clipping, since the area asked for
    // was 100 wide.
    const QString tooSmall = QStringLiteral("录屏区域至少需要 32 × 32 点，请重新框选。");
    EXPECT_EQ(messageOf([] {
                  makeRecordingGeometry({1490, 0, 100, 100}, {1512, 982}, 1, RecordingQuality::uhd4k60);
              }),
              tooSmall);
    EXPECT_EQ(messageOf([] {
                  makeRecordingGeometry({0, 0, 100, 31}, {1512, 982}, 1, RecordingQuality::uhd4k60);
              }),
              tooSmall);
    EXPECT_EQ(messageOf([] {
                  makeRecordingGeometry({0, 0, 100, 100}, {1512, 982}, 0, RecordingQuality::uhd4k60);
              }),
              tooSmall);
}

// A store with nothing in it reads as 4K at 60, and so does a text that names no known quality.
TEST(RecordingQuality, StoredTextsReadAndWrite)
{
    platform::MemoryPreferences preferences;
    EXPECT_EQ(recordingQualitySetting(preferences), RecordingQuality::uhd4k60);
    // The order matters: "720p" is read just after a valid 1080p30, so getting 4K back shows a
    // real fallback and not the last good value kept.
    for (const auto& [text, quality] :
         std::vector<std::pair<QString, RecordingQuality>>{{"2k60", RecordingQuality::qhd2k60},
                                                           {"1080p30", RecordingQuality::fullHD1080p30},
                                                           {"720p", RecordingQuality::uhd4k60},
                                                           {"", RecordingQuality::uhd4k60}}) {
        preferences.setValue(kRecordingQualityKey, text);
        EXPECT_EQ(recordingQualitySetting(preferences), quality) << text.toStdString();
    }
    saveRecordingQualitySetting(preferences, RecordingQuality::qhd2k60);
    EXPECT_EQ(preferences.stringValue(kRecordingQualityKey), QStringLiteral("2k60"));
}

// Segment numbers are padded to three digits but not cut to them, so number 1234 keeps all four.
// The final name carries the date, the time and the first six characters of the identifier.
TEST(RecordingFiles, NamesAndUsableSegments)
{
    EXPECT_EQ(segmentFileName(0), QStringLiteral("segment_000.mp4"));
    EXPECT_EQ(segmentFileName(1234), QStringLiteral("segment_1234.mp4"));
    EXPECT_EQ(finalRecordingName(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)), QStringLiteral("ABC123DE-0000")),
              QStringLiteral("Vorquell_Recording_20240102_030405_ABC123.mp4"));

    QTemporaryDir dir;
    const QString a = dir.filePath("a.mp4"), b = dir.filePath("b.mp4"), c = dir.filePath("c.mp4");
    QFile fa(a);
    fa.open(QIODevice::WriteOnly);
    fa.write("x");
    fa.close();
    QFile fc(c);
    fc.open(QIODevice::WriteOnly);
    fc.close();
    // One file holds a byte, one was never created and one is empty: existing is not enough, a
    // segment needs content to be usable.
    EXPECT_EQ(usableSegments({a, b, c}), QStringList{a});
    EXPECT_EQ(usableSegments({dir.path()}), QStringList{}); // a folder is no segment
}

// The session folder goes into the temporary folder when that shares a file system with the
// recordings, and otherwise into the recording folder under a hidden name. A finished file can
// then be renamed into place, which works within one file system but not across two.
TEST(RecordingFiles, SessionFolderBesideTheRecordingsWhenOnAnotherFileSystem)
{
    QTemporaryDir temporary, recordings;
    const QString same = makeRecordingSessionFolder(recordings.path(), temporary.path());
    EXPECT_EQ(QFileInfo(same).absolutePath(), temporary.path());
    EXPECT_TRUE(QRegularExpression("^VorquellRecording-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$")
                    .match(QFileInfo(same).fileName())
                    .hasMatch())
        << same.toStdString();
    // The folder is open to its owner alone while the recording is under way.
    EXPECT_EQ(modeOf(same), 0700);

    // A missing temporary folder has no device: the session folder goes to the temporary folder's place.
    struct stat shm {
    }, here{};
    // /dev/shm usually is a memory file system of its own, which makes it a handy second device.
    // Where it is absent or shares the recordings' device the rest is skipped; the checks above
    // have run by then.
    if (stat("/dev/shm", &shm) != 0 || stat(QFile::encodeName(recordings.path()).constData(), &here) != 0
        || shm.st_dev == here.st_dev) {
        GTEST_SKIP() << "no second file system to compare with";
    }
    // Now the temporary folder is the one on the other device, so the session folder must appear
    // beside the recordings, with the leading dot that hides it there.
    QTemporaryDir other(QStringLiteral("/dev/shm/vq-test-XXXXXX"));
    const QString apart = makeRecordingSessionFolder(recordings.path(), other.path());
    EXPECT_EQ(QFileInfo(apart).absolutePath(), recordings.path());
    EXPECT_TRUE(QFileInfo(apart).fileName().startsWith(QStringLiteral(".VorquellRecording-")));
    EXPECT_EQ(modeOf(apart), 0700);
}

// Goes through three moves in turn: an empty file, a good one with leftover segments beside it,
// and one whose session folder holds a file that is not part of the recording. The destination
// does not exist at first, so the move has to create the whole path.
TEST(RecordingFiles, MoveNamesCleansAndRefusesEmptyFiles)
{
    QTemporaryDir root;
    const QString destination = root.filePath("Pictures/Vorquell/Recordings");
    const QString session = root.filePath("VorquellRecording-TEST");
    QDir().mkpath(session);
    const QDateTime when(QDate(2024, 1, 2), QTime(3, 4, 5));

    // An empty file is refused and stays.
    const QString empty = session + "/Recording.mp4";
    // The unnamed QFile closes at the end of the statement and leaves a file of zero bytes behind.
    QFile(empty).open(QIODevice::WriteOnly);
    EXPECT_EQ(messageOf([&] { moveRecordingToDestination(empty, destination, when); }),
              QStringLiteral("没有生成有效录屏，请重新录制。"));
    EXPECT_TRUE(QFile::exists(empty));

    // The same path now gets real content. Beside it lie a good segment and an empty one, and both
    // must go for the session folder to be removable.
    test::writeSegment(empty, 3, 30);
    test::writeSegment(session + "/segment_000.mp4", 3, 30);
    QFile(session + "/segment_001.mp4").open(QIODevice::WriteOnly);
    const QString moved = moveRecordingToDestination(empty, destination, when);
    EXPECT_TRUE(QFileInfo(moved).fileName().startsWith(QStringLiteral("Vorquell_Recording_20240102_030405_")));
    EXPECT_EQ(QFileInfo(moved).absolutePath(), destination);
    // The finished recording is readable and writable by its owner alone.
    EXPECT_EQ(modeOf(moved), 0600);
    EXPECT_FALSE(QFileInfo::exists(session)) << "segments and then the folder are removed";

    // Another file in the session folder keeps the folder.
    QDir().mkpath(session);
    test::writeSegment(session + "/Recording.mp4", 3, 30);
    QFile note(session + "/note.txt");
    note.open(QIODevice::WriteOnly);
    note.write("keep");
    note.close();
    // The same moment is passed again, so the date and time in the name repeat and the rest of the
    // name has to differ. Otherwise the second recording would land on the first.
    const QString second = moveRecordingToDestination(session + "/Recording.mp4", destination, when);
    EXPECT_NE(second, moved);
    EXPECT_TRUE(QFile::exists(moved));
    EXPECT_TRUE(QFile::exists(session + "/note.txt"));
}

// The free space is passed in as a function, so the limits can be tested without filling a disk.
TEST(RecordingFiles, VolumeCheckTexts)
{
    platform::FakeMounts mounts;
    QTemporaryDir dir;
    // Builds a reader that gives the same figure for whatever folder it is asked about.
    const auto freeBytes = [](qint64 bytes) {
        return [bytes](const QString&) { return std::optional<qint64>(bytes); };
    };
    EXPECT_EQ(messageOf([&] { checkRecordingVolume(dir.path(), kRecordingRequiredFreeBytes, mounts, freeBytes(100)); }),
              QStringLiteral("目标磁盘剩余空间不足（低于 300 MB），请先清理空间或更换录屏保存位置。"));
    // Exactly the required amount is enough: the check refuses what is below the limit, not what
    // equals it.
    EXPECT_EQ(messageOf([&] {
                  checkRecordingVolume(dir.path(), kRecordingRequiredFreeBytes, mounts,
                                       freeBytes(kRecordingRequiredFreeBytes));
              }),
              QStringLiteral("<no error>"));
    // Unknown free space never blocks.
    EXPECT_EQ(messageOf([&] {
                  checkRecordingVolume(dir.path(), kRecordingRequiredFreeBytes, mounts,
                                       [](const QString&) { return std::optional<qint64>(); });
              }),
              QStringLiteral("<no error>"));
    // Space cannot be the reason here, with 1 GiB free and one byte required, so the refusal comes
    // from the mount check. The disk's name in the message is taken from the path, the part after
    // /mnt.
    EXPECT_EQ(messageOf([&] {
                  checkRecordingVolume(QStringLiteral("/mnt/Backup/Recordings"), 1, mounts, freeBytes(1 << 30));
              }),
              QStringLiteral("录屏保存位置所在磁盘「Backup」未连接，请接回硬盘或在「录屏设置」中更换保存位置。"));
    // The real reader answers for a folder that does not exist yet, through its parent.
    EXPECT_TRUE(availableCapacity(dir.filePath("not/yet/made")).has_value());
}

// Three usable segments with 1, 0.5 and 1.5 s of picture must give 3 s. The sound has to follow
// the picture of each: the first segment's is cut from 1.5 to 1 s, and the second's missing sound
// is filled with silence, or the third's would start too early.
TEST(SegmentMerge, JoinsByCopyTrimsAudioAndPutsTheIndexFirst)
{
    QTemporaryDir dir;
    const QString a = dir.filePath("segment_000.mp4"), b = dir.filePath("segment_001.mp4"),
                  c = dir.filePath("segment_002.mp4"), d = dir.filePath("segment_003.mp4");
    test::writeSegment(a, 30, 30, 2, 1.5); // 1 s of video, audio 0.5 s longer
    QFile(b).open(QIODevice::WriteOnly); // empty: left out
    test::writeSegment(c, 15, 30, 0, 0); // 0.5 s without audio: a silent stretch
    test::writeSegment(d, 45, 30, 2, 1.5); // 1.5 s
    const QString out = dir.filePath("Recording.mp4");
    EXPECT_EQ(mergeRecordingSegments({a, b, c, d}, out), out);

    const QJsonObject info = test::probe(out);
    ASSERT_FALSE(info.isEmpty());
    EXPECT_NEAR(test::probedDuration(info), 3.0, 0.05);
    // One picture stream and both sound tracks remain, although one of the joined segments has no
    // sound track at all.
    EXPECT_EQ(test::streamCount(info, "video"), 1);
    EXPECT_EQ(test::streamCount(info, "audio"), 2);
    // Cut at whole AAC packets (21 ms each); without the cut it would run 0.5 s longer.
    EXPECT_LE(test::audioDuration(info), 3.0 + 0.05) << "audio never runs past the video";
    EXPECT_GT(test::audioDuration(info), 2.9);
    EXPECT_TRUE(test::indexFirst(out));
    EXPECT_EQ(modeOf(out), 0600);
    EXPECT_FALSE(QFile::exists(out + ".partial"));
}

TEST(SegmentMerge, OneSegmentIsMovedAndNothingUsableFails)
{
    QTemporaryDir dir;
    const QString a = dir.filePath("segment_000.mp4");
    test::writeSegment(a, 20, 30, 1, 0.9);
    // Taken before the merge, since the segment is gone from its old path afterwards. The inode
    // number stays the same through a rename, while a copy would get a new one.
    struct stat recorded {};
    stat(QFile::encodeName(a).constData(), &recorded);
    const QString out = dir.filePath("Recording.mp4");
    // The missing file is left out, so one usable segment remains and there is nothing to join.
    mergeRecordingSegments({a, dir.filePath("missing.mp4")}, out);
    struct stat merged {};
    stat(QFile::encodeName(out).constData(), &merged);
    EXPECT_EQ(merged.st_ino, recorded.st_ino) << "the segment itself, neither copied nor encoded again";
    EXPECT_FALSE(QFile::exists(a));
    EXPECT_EQ(modeOf(out), 0600);
    // 20 frames at 30 per second are 0.67 s, the length of the picture, although 0.9 s of sound
    // was handed to the writer.
    EXPECT_NEAR(test::probedDuration(test::probe(out)), 20.0 / 30, 0.03);

    // With no usable segment the merge fails with the same message as the move of an empty
    // recording.
    QFile(dir.filePath("empty.mp4")).open(QIODevice::WriteOnly);
    EXPECT_EQ(messageOf([&] { mergeRecordingSegments({dir.filePath("empty.mp4")}, dir.filePath("none.mp4")); }),
              QStringLiteral("没有生成有效录屏，请重新录制。"));
}

TEST(SegmentMerge, SoundRunsOnAcrossTheJoins)
{
    // Two runs of a steady tone, each captured a little before its first frame and stopped a
    // little after its last: the joined sound neither breaks nor drifts from the picture.
    QTemporaryDir dir;
    QStringList segments;
    // Each run has 30 frames, which is 1 s of picture, and a tone from 0.07 s before it to 0.13 s
    // after it. The excess on both sides must not pile up at the join.
    for (int s = 0; s < 2; ++s) {
        segments << dir.filePath(segmentFileName(s));
        recording::SegmentWriterSettings settings;
        settings.path = segments.back();
        settings.width = 64;
        settings.height = 48;
        settings.framesPerSecond = 30;
        settings.audioTracks = 1;
        settings.encoderThreads = 1;
        auto writer = recording::SegmentWriter::open(settings);
        // A flat grey for each run, 60 and then 160, so the two pictures differ clearly.
        std::vector<uint8_t> pixels(64 * 48 * 4, uint8_t(60 + 100 * s));
        for (int f = 0; f < 30; ++f) {
            writer->writeVideo(pixels.data(), 64 * 4, 64, 48, f);
        }
        test::writeStampedTone(*writer, 0, -0.07, 1.2);
        writer->finish();
    }
    const QString out = dir.filePath("Recording.mp4");
    mergeRecordingSegments(segments, out);
    EXPECT_EQ(test::playErrors(out).toStdString(), "");
    const QJsonObject info = test::probe(out);
    // The first segment's last picture is held until its sound's last whole packet ends (47 of
    // them for its 48000 samples), where the second segment starts.
    const double held = (47 * 1024 - 48000) / 48000.0;
    EXPECT_NEAR(test::streamEnd(info, "video"), 2.0 + held, 0.001);
    EXPECT_NEAR(test::streamEnd(info, "audio"), 2.0 + held, 0.001) << "as long as the picture";
    // The sound's packets follow each other without a hole, across the join too.
    const auto packets = test::audioPackets(out);
    // Two seconds of sound are about 94 packets. The bound keeps the loop below from passing on an
    // empty or short list.
    ASSERT_GT(packets.size(), 90u);
    // Compared as whole ticks, without a tolerance, so a gap or overlap of a single tick is found.
    for (size_t i = 1; i < packets.size(); ++i) {
        EXPECT_EQ(packets[i].pts, packets[i - 1].pts + packets[i - 1].duration) << "after packet " << i - 1;
    }
    // And decoded, the tone does not drop out at the join (copied as they were, the second
    // segment's first packets fade in from near silence over some 12 ms). A sine of 440 Hz is
    // near zero for a few samples at a time only.
    const std::vector<float> sound = test::decodedAudio(out);
    // The loops below read up to 1.1 s, so that many samples must be there before they index into
    // the list.
    ASSERT_GT(sound.size(), size_t(48000 * 11 / 10));
    // The greatest absolute sample between two times in seconds.
    auto peak = [&](double from, double to) {
        float most = 0;
        for (size_t i = size_t(from * 48000); i < size_t(to * 48000); ++i) {
            most = std::max(most, std::abs(sound[i]));
        }
        return most;
    };
    // Measures the longest unbroken run of near silence from 0.9 to 1.1 s, around the join at
    // about 1 s. At an amplitude of 0.25 a 440 Hz sine moves some 0.014 per sample near zero, so a
    // steady tone stays below 0.02 for about three samples. The limit of 24 samples is half a
    // millisecond.
    size_t longest = 0;
    for (size_t i = 48000 * 9 / 10, run = 0; i < size_t(48000 * 11 / 10); ++i) {
        run = std::abs(sound[i]) < 0.02f ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    EXPECT_LT(longest, 24u) << "a drop of " << longest << " samples at the join";
    // The stretch from 0.5 to 0.7 s lies well inside the first segment and serves as the
    // reference. The run count above finds a drop; this finds a rise, as when two tones overlap.
    EXPECT_LT(peak(0.9, 1.1), 1.15f * peak(0.5, 0.7)) << "the tone keeps its level across the join";
}

// A failed write must come out as an error straight away, with the segments kept. Encoding again
// would meet the same full disk.
TEST(SegmentMerge, AFullDiskIsNotEncodedAgain)
{
    QTemporaryDir dir;
    const QString a = dir.filePath("segment_000.mp4"), b = dir.filePath("segment_001.mp4");
    test::writeSegment(a, 60, 30, 1, 2.0, 320, 240);
    test::writeSegment(b, 60, 30, 1, 2.0, 320, 240);
    QStringList warnings;
    // The handler has to convert to a plain function pointer, so its lambda cannot capture the
    // local list and reaches it through this static pointer instead.
    static QStringList* seen = nullptr;
    seen = &warnings;
    const QtMessageHandler previousHandler =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtWarningMsg && seen) {
                seen->append(text);
            }
        });
    // The joined file may not grow past half a segment: its writes fail as on a full disk.
    const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    // The soft limit alone is lowered, so it can be raised again without privileges. It holds for
    // the whole process, which is why the segments are written beforehand.
    rlimit limited = previous;
    limited.rlim_cur = rlim_t(QFileInfo(a).size() / 2);
    setrlimit(RLIMIT_FSIZE, &limited);
    // The error is kept for later, so that the limit, the signal and the message handler are put
    // back before any check can leave the test.
    std::optional<platform::PlatformError> failure;
    try {
        mergeRecordingSegments({a, b}, dir.filePath("Recording.mp4"));
    } catch (const platform::PlatformError& error) {
        failure = error;
    }
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousSignal);
    qInstallMessageHandler(previousHandler);
    seen = nullptr;

    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->code(), -EFBIG) << failure->description().toStdString(); // FFmpeg's AVERROR(EFBIG)
    // This text in a warning would show that the merge had turned to encoding after the copy
    // failed.
    EXPECT_TRUE(warnings.filter(QStringLiteral("encoding again")).isEmpty()) << warnings.join('\n').toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2) << "no partial file is left";
    EXPECT_TRUE(QFile::exists(a) && QFile::exists(b));
}

// Pictures of 360 × 240 and 200 × 200 cannot be joined by copying their packets into one stream.
// The result still has one stream of each kind, and twice 0.5 s of picture gives 1 s.
TEST(SegmentMerge, SegmentsOfDifferentSizesAreEncodedAgain)
{
    QTemporaryDir dir;
    const QString a = dir.filePath("segment_000.mp4"), b = dir.filePath("segment_001.mp4");
    // Widths that are no multiple of 16: the decoded frames' conversion once wrote past its buffer.
    test::writeSegment(a, 15, 30, 1, 0.5, 360, 240);
    test::writeSegment(b, 15, 30, 1, 0.5, 200, 200);
    const QString out = dir.filePath("Recording.mp4");
    mergeRecordingSegments({a, b}, out);
    const QJsonObject info = test::probe(out);
    EXPECT_NEAR(test::probedDuration(info), 1.0, 0.1);
    EXPECT_EQ(test::streamCount(info, "video"), 1);
    EXPECT_EQ(test::streamCount(info, "audio"), 1);
    EXPECT_TRUE(test::indexFirst(out));
}

// 95 frames are nearly 3.2 s, but 2 s are asked for, because what was written after the last
// complete fragment may be lost.
TEST(SegmentWriter, AnUnfinishedSegmentStillPlays)
{
    // The process dies before the file is closed: every complete fragment stays readable.
    QTemporaryDir dir;
    const QString path = dir.filePath("segment_000.mp4");
    {
        recording::SegmentWriterSettings settings;
        settings.path = path;
        settings.width = 64;
        settings.height = 48;
        settings.framesPerSecond = 30;
        settings.encoderThreads = 1;
        auto writer = recording::SegmentWriter::open(settings);
        std::vector<uint8_t> pixels(64 * 48 * 4, 128);
        for (int f = 0; f < 95; ++f) {
            // Changes one byte further along for each frame, so that no picture is the same as the
            // one before.
            pixels[size_t(f) * 4] = uint8_t(f);
            writer->writeVideo(pixels.data(), 64 * 4, 64, 48, f);
        }
        // No finish(): dropped as a kill would leave it.
    }
    const QJsonObject info = test::probe(path);
    ASSERT_FALSE(info.isEmpty());
    EXPECT_GE(test::probedDuration(info), 2.0);
    const QString out = dir.filePath("Recording.mp4");
    // The unfinished segment is also good enough as the sole input of a merge, which is how a
    // broken-off recording can be recovered.
    mergeRecordingSegments({path}, out);
    EXPECT_GE(test::probedDuration(test::probe(out)), 2.0);
}
