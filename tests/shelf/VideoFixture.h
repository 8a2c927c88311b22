#pragma once

#include <QString>

namespace vq::shelf::test {

// Writes a small MPEG-4 video: frame i is grey level min(255, 20 * i) with a red square in the
// stored picture's top-left corner; rotation is the stored display rotation in degrees
// clockwise. Returns false when FFmpeg cannot write it.
bool writeTestVideo(const QString& path, int width, int height, int frames, int fps, int rotation = 0);
// A QuickTime file with one PCM audio track and no picture.
bool writeAudioOnlyMovie(const QString& path);

} // namespace vq::shelf::test
