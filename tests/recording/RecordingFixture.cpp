/*
 * Makes small recordings with known content and measures what became of them. Segments are written
 * through the real SegmentWriter with computed pictures and 48 kHz stereo tones, then read back by
 * running ffprobe and ffmpeg, which must be on the path. The JSON from one probe call feeds the
 * functions for duration, stream count and stream end, so a test probes a file once and asks
 * several things of it. Most failures of the tools come back as empty results, so callers check
 * for those first.
 */
#include "RecordingFixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

#include <cmath>
#include <cstring>
#include <vector>

namespace vq::test {

// The condition is tested before the deadline, so one that already holds succeeds even with a
// timeout of 0. Between tests the pending Qt events are handled, for up to 10 ms, so timers and
// queued calls the condition waits for can run on this thread.
bool waitUntil(const std::function<bool()>& condition, double timeoutSeconds)
{
    QDeadlineTimer deadline(qint64(timeoutSeconds * 1000));
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// The caller owns the writer and decides how it ends: finish() closes the segment properly.
std::unique_ptr<recording::SegmentWriter> openTestSegment(const QString& path, int width, int height, int fps,
                                                          int audioTracks)
{
    recording::SegmentWriterSettings settings;
    settings.path = path;
    settings.width = width;
    settings.height = height;
    settings.framesPerSecond = fps;
    settings.audioTracks = audioTracks;
    settings.encoderThreads = 1;
    return recording::SegmentWriter::open(settings);
}

// Writes all the pictures first and then the sound, track by track, each track with the same tone.
// The sound's length is independent of the picture's, so a test can make it longer, shorter or
// leave it out.
void writeSegment(const QString& path, int frames, int fps, int audioTracks, double audioSeconds, int width, int height)
{
    auto writer = openTestSegment(path, width, height, fps, audioTracks);
    std::vector<uint8_t> pixels(size_t(width) * height * 4);
    for (int f = 0; f < frames; ++f) {
        for (size_t i = 0; i < pixels.size(); ++i) {
            // The pattern shifts by 17 from frame to frame and wraps at 256, so neighbouring
            // frames differ and the encoder has real changes to code.
            pixels[i] = uint8_t(i * 3 + f * 17);
        }
        writer->writeVideo(pixels.data(), width * 4, width, height, f);
    }
    const int samples = int(audioSeconds * 48000);
    std::vector<int16_t> tone(size_t(samples) * 2);
    for (int i = 0; i < samples; ++i) {
        // Samples are interleaved, left then right, with the same value in both.
        tone[size_t(2 * i)] = tone[size_t(2 * i + 1)] = int16_t(6000 * std::sin(i * 0.05));
    }
    for (int t = 0; t < audioTracks; ++t) {
        writer->writeAudio(t, tone.data(), samples);
    }
    writer->finish();
}

// Gives an empty object if ffprobe cannot start, takes over a minute or reports failure. Counting
// the frames makes it decode the streams instead of trusting the header.
QJsonObject probe(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("ffprobe"),
                  {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-print_format"),
                   QStringLiteral("json"), QStringLiteral("-show_format"), QStringLiteral("-show_streams"),
                   QStringLiteral("-count_frames"), path});
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        return {};
    }
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
}

double probedDuration(const QJsonObject& info)
{
    return info.value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble();
}

int streamCount(const QJsonObject& info, const QString& type)
{
    int count = 0;
    for (const QJsonValue& stream : info.value(QStringLiteral("streams")).toArray()) {
        if (stream.toObject().value(QStringLiteral("codec_type")).toString() == type) {
            ++count;
        }
    }
    return count;
}

// The latest end among the streams of one type, counted from time zero: a stream that starts at
// 0.5 and lasts 1.5 s ends at 2.0. Without such a stream the result is 0.
double streamEnd(const QJsonObject& info, const QString& type)
{
    double end = 0;
    for (const QJsonValue& stream : info.value(QStringLiteral("streams")).toArray()) {
        const QJsonObject s = stream.toObject();
        if (s.value(QStringLiteral("codec_type")).toString() == type) {
            end = std::max(end,
                           s.value(QStringLiteral("start_time")).toString().toDouble()
                               + s.value(QStringLiteral("duration")).toString().toDouble());
        }
    }
    return end;
}

// The length of the longest sound track, leaving aside when it starts.
double audioDuration(const QJsonObject& info)
{
    double longest = 0;
    for (const QJsonValue& stream : info.value(QStringLiteral("streams")).toArray()) {
        const QJsonObject s = stream.toObject();
        if (s.value(QStringLiteral("codec_type")).toString() == QLatin1String("audio")) {
            longest = std::max(longest, s.value(QStringLiteral("duration")).toString().toDouble());
        }
    }
    return longest;
}

bool indexFirst(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    // Walk the top-level boxes: the index (moov) before the media (mdat), and no fragments.
    qint64 offset = 0;
    bool sawIndex = false;
    while (offset + 8 <= file.size()) {
        file.seek(offset);
        // A box begins with its size in four bytes, highest first, and then four letters of type.
        // A first box of size 32 puts the next one at offset 32.
        const QByteArray header = file.read(16);
        quint64 size =
            (quint8(header[0]) << 24) | (quint8(header[1]) << 16) | (quint8(header[2]) << 8) | quint8(header[3]);
        const QByteArray type = header.mid(4, 4);
        // Size 1 means that the true size follows the type as eight bytes, as large media boxes
        // need.
        if (size == 1) {
            size = 0;
            for (int i = 8; i < 16; ++i) {
                size = (size << 8) | quint8(header[i]);
            }
        }
        if (type == "moov") {
            sawIndex = true;
        }
        // A size below 8 cannot cover the box's own header, and a size of 0 would keep the walk at
        // the same offset for ever. After a good index the walk goes on to the end, so a later
        // fragment is still found.
        if ((type == "mdat" && !sawIndex) || type == "moof" || size < 8) {
            return false;
        }
        offset += qint64(size);
    }
    return sawIndex;
}

// Decodes the whole file and throws the result away, keeping what ffmpeg complains about. An empty
// text means it played without errors; a failed start or a timeout gives a text too, so neither
// passes for success.
QString playErrors(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("ffmpeg"),
                  {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"),
                   path, QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")});
    if (!process.waitForFinished(120000)) {
        return QStringLiteral("ffmpeg did not finish");
    }
    QString errors = QString::fromUtf8(process.readAllStandardError()).trimmed();
    if (process.exitCode() != 0) {
        errors += QStringLiteral(" (exit %1)").arg(process.exitCode());
    }
    return errors;
}

// Lists the packets of the first sound track in the stream's own ticks, unconverted, so neighbours
// can be compared exactly.
std::vector<Packet> audioPackets(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("ffprobe"),
                  {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                   QStringLiteral("a:0"), QStringLiteral("-show_entries"), QStringLiteral("packet=pts,duration"),
                   QStringLiteral("-of"), QStringLiteral("csv=p=0"), path});
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        return {};
    }
    std::vector<Packet> packets;
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.split(',');
        // The output ends in a line break, which leaves an empty last line with a single field; it
        // is skipped here.
        if (fields.size() >= 2) {
            packets.push_back({fields[0].trimmed().toLongLong(), fields[1].trimmed().toLongLong()});
        }
    }
    return packets;
}

// Decodes one track to mono floats at 48 kHz. The time stamps are kept and gaps are filled with
// silence from time zero on, so sample i belongs to the time i / 48000 and a hole in the sound is
// heard as one.
std::vector<float> decodedAudio(const QString& path, int track)
{
    QProcess process;
    process.start(QStringLiteral("ffmpeg"),
                  {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-copyts"),
                   QStringLiteral("-i"), path, QStringLiteral("-map"), QStringLiteral("0:a:%1").arg(track),
                   QStringLiteral("-af"), QStringLiteral("aresample=async=1:first_pts=0"), QStringLiteral("-ac"),
                   QStringLiteral("1"), QStringLiteral("-ar"), QStringLiteral("48000"), QStringLiteral("-f"),
                   QStringLiteral("f32le"), QStringLiteral("-")});
    if (!process.waitForFinished(120000) || process.exitCode() != 0) {
        return {};
    }
    const QByteArray bytes = process.readAllStandardOutput();
    // The division drops an incomplete sample at the end, and the copy below takes just the whole
    // ones.
    std::vector<float> samples(size_t(bytes.size()) / sizeof(float));
    std::memcpy(samples.data(), bytes.constData(), samples.size() * sizeof(float));
    return samples;
}

// Sends a 440 Hz tone in pieces of 960 samples, 20 ms each, with a time stamp on every piece, as
// captured sound arrives. From -0.07 the pieces are stamped -0.07, -0.05, -0.03 and so on; the
// last may be shorter.
void writeStampedTone(recording::SegmentWriter& writer, int track, double fromSeconds, double seconds, bool loud)
{
    constexpr int kChunk = 960;
    const double amplitude = (loud ? 0.8 : 0.25) * 32767;
    std::vector<int16_t> chunk(kChunk * 2);
    const int total = int(std::lround(seconds * 48000));
    for (int done = 0; done < total; done += kChunk) {
        const int count = std::min(kChunk, total - done);
        for (int i = 0; i < count; ++i) {
            // The angle follows the sample's place in the whole tone, not in its piece, so the
            // wave runs on smoothly from one piece to the next.
            const auto v = int16_t(amplitude * std::sin(2 * M_PI * 440 * (done + i) / 48000.0));
            chunk[size_t(2 * i)] = chunk[size_t(2 * i + 1)] = v;
        }
        writer.writeAudio(track, chunk.data(), count, fromSeconds + done / 48000.0);
    }
}

} // namespace vq::test
