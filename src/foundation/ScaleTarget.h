#pragma once

#include <QImage>

#include <cstdint>

struct AVFrame;

namespace vq::foundation {

// The destination of one sws_scale: a picture whose rows libswscale may fill in whole vectors.
// Its vector code writes past the last pixel of a row (up to the next multiple of 16 or 32
// pixels) and past the last row, so a tight buffer (a QImage of width x height) is overrun
// whenever the width is not such a multiple. This buffer has FFmpeg's own alignment and padding:
// the width padded, every row aligned, spare rows and bytes after the last one. It is kept while
// the size and format stay the same, so a caller that scales many frames allocates once.
class ScaleTarget {
public:
    ScaleTarget();
    ~ScaleTarget();
    ScaleTarget(const ScaleTarget&) = delete;
    ScaleTarget& operator=(const ScaleTarget&) = delete;

    // Makes room for width x height pixels of pixelFormat (an AVPixelFormat); false when the
    // memory cannot be had or the size is not a picture.
    bool reserve(int width, int height, int pixelFormat);

    // The planes and row strides to hand to sws_scale as its destination.
    uint8_t* const* planes() const;
    const int* strides() const;
    int width() const;
    int height() const;

    // A tight copy of the picture's first plane as a QImage of format (a packed format of the
    // same bytes per pixel as the buffer's, such as RGBA8888 for AV_PIX_FMT_RGBA).
    QImage toImage(QImage::Format format) const;

private:
    AVFrame* m_frame = nullptr;
};

} // namespace vq::foundation
