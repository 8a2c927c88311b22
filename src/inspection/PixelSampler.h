#pragma once

#include "inspection/SampleColor.h"

#include <QByteArray>
#include <QImage>

#include <optional>

namespace vq::inspection {

// One image's pixels in sRGB, 8 bits a channel, in the byte order red, green, blue, alpha with
// alpha premultiplied, rows from the top without padding: reading the colour under the pointer and
// its 7 x 7 neighbourhood costs a few array reads. Built once per image (a full copy), then only
// read; any thread.
struct PixelSampler {
    qint64 width = 0;
    qint64 height = 0;
    QByteArray pixels;

    // Throws PirkError ("无法准备取色图片") for an image that cannot be drawn (a zero side, too
    // large to hold).
    static PixelSampler fromImage(const QImage& image);

    // The colour of the pixel holding (x, y) (image pixels from the top-left), un-premultiplied;
    // none outside the image or for a NaN.
    std::optional<SampleColor> color(double x, double y) const;
    // The 7 x 7 pixels around (x, y), the sampled one in the middle, edge pixels repeated past
    // the image's edges; premultiplied. Only for points color() answers.
    QImage grid(double x, double y) const;
};

} // namespace vq::inspection
