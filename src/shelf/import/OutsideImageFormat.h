#pragma once

#include <QByteArray>

namespace vq::shelf {

// The formats taken from outside (pasted, dropped, downloaded, opened): PNG, JPEG, GIF, BMP,
// WebP and TIFF, decoded by Qt, and HEIF/HEIC, decoded by libheif. Nothing else is ever handed
// to a decoder: Qt would otherwise pick any installed plugin by the content (SVG, which reads
// further files and runs without bound; ICO, whose directory understates the pictures inside;
// and whatever else is installed).
enum class OutsideImageFormat { none, png, jpeg, gif, bmp, webp, tiff, heif };

// The format the bytes begin with, by their signature; none for anything else.
OutsideImageFormat outsideImageFormat(const QByteArray& bytes);

// Qt's name of the format's reader ("png", "jpeg", ...); empty for none and for HEIF.
QByteArray qtReaderName(OutsideImageFormat format);

} // namespace vq::shelf
