#pragma once

#include "recording/media/SegmentWriter.h"

#include <QJsonObject>
#include <QString>

#include <functional>

namespace vq::test {

// Processes events until the condition holds; false after timeoutSeconds of real time.
bool waitUntil(const std::function<bool()>& condition, double timeoutSeconds = 30.0);

// A small real segment: frames of a moving pattern at fps, and audioSeconds of tone per track.
void writeSegment(const QString& path, int frames, int fps, int audioTracks = 0, double audioSeconds = 0.0,
                  int width = 64, int height = 48);

// ffprobe's JSON for a file (format and streams); empty when ffprobe fails.
QJsonObject probe(const QString& path);
double probedDuration(const QJsonObject& info);
int streamCount(const QJsonObject& info, const QString& type);
// The longest audio stream's duration in seconds.
double audioDuration(const QJsonObject& info);
// True when the file's "moov" box comes before its "mdat" box.
bool indexFirst(const QString& path);

} // namespace vq::test
