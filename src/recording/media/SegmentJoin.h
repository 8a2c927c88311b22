#pragma once

#include "platform/PlatformError.h"

#include <QString>
#include <QStringList>

namespace vq::recording {

// The segments cannot be joined by copying their samples (their video differs).
class CopyIncompatible : public platform::PlatformError {
public:
    explicit CopyIncompatible(QString description)
        : PlatformError(QStringLiteral("vorquell.media"), -1, std::move(description))
    {
    }
};

struct JoinResult {
    int appended = 0; // segments that held video
    double seconds = 0.0; // total video length
};

// Writes the segments back to back into one normal MP4 with its index at the front, copying the
// encoded samples: the video track of each segment in turn, audio track j of each segment into
// track j of the result, each segment's audio cut at the end of its video. A segment's last
// picture is held until its last sound packet ends (less than 21 ms), where the next segment
// starts: decoders play every packet whole, so the next segment's sound can start no earlier.
// Segments without a video track are skipped. The file is built under a temporary name next to
// output and renamed over it. Throws CopyIncompatible when the segments' video differs,
// PlatformError otherwise.
JoinResult copySegments(const QStringList& segments, const QString& output);

// The same join by decoding and encoding again (H.264 and AAC); for segments that cannot be copied.
JoinResult reencodeSegments(const QStringList& segments, const QString& output);

} // namespace vq::recording
