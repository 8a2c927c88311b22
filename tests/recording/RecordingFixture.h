#pragma once

#include "recording/media/SegmentWriter.h"

#include <QJsonObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace vq::test {

// Processes events until the condition holds; false after timeoutSeconds of real time.
bool waitUntil(const std::function<bool()>& condition, double timeoutSeconds = 30.0);

// A writer of a test segment: one encoder thread, so that runs write the same bytes.
std::unique_ptr<recording::SegmentWriter> openTestSegment(const QString& path, int width, int height, int fps,
                                                          int audioTracks);

// A small real segment: frames of a moving pattern at fps, and audioSeconds of tone per track.
void writeSegment(const QString& path, int frames, int fps, int audioTracks = 0, double audioSeconds = 0.0,
                  int width = 64, int height = 48);

// ffprobe's JSON for a file (format and streams); empty when ffprobe fails.
QJsonObject probe(const QString& path);
double probedDuration(const QJsonObject& info);
int streamCount(const QJsonObject& info, const QString& type);
// Where the streams of a type end, on the file's timeline (the latest start plus duration).
double streamEnd(const QJsonObject& info, const QString& type);
// The longest audio stream's duration in seconds.
double audioDuration(const QJsonObject& info);
// True when the file's "moov" box comes before its "mdat" box.
bool indexFirst(const QString& path);
// What `ffmpeg -v error -i path -f null -` complains of while playing the whole file: empty when
// it plays cleanly.
QString playErrors(const QString& path);
// The packets of the first audio track, in the track's time base.
struct Packet {
    qint64 pts;
    qint64 duration;
};
std::vector<Packet> audioPackets(const QString& path);
// One audio track decoded to mono 48 kHz samples as a player places them: sample 0 is time 0.
std::vector<float> decodedAudio(const QString& path, int track = 0);
// Chunks of 20 ms of a tone (amplitude 0.25, louder ones 0.8) stamped on the segment's clock.
void writeStampedTone(recording::SegmentWriter& writer, int track, double fromSeconds, double seconds,
                      bool loud = false);

} // namespace vq::test
