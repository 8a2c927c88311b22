#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace vq::annotations {

// The largest logo file or stored logo accepted, in bytes.
inline constexpr qint64 kWatermarkLogoMaximumBytes = 32'000'000;
// The longest side of a decoded logo.
inline constexpr int kWatermarkLogoMaximumSide = 1024;

// Decodes logo data into an image no longer than 1024 pixels on its longer side, with the
// image's orientation applied. The byte count and the pixel size are checked before anything is
// decoded. Throws PirkError ("无法读取 Logo，请使用 PNG、JPEG 或 TIFF 图片") on any failure.
QImage decodeWatermarkLogo(const QByteArray& data);

// Reads and decodes a chosen logo file; a file over the byte limit is refused before it is read.
// Throws PirkError with the same message.
QImage readWatermarkLogoFile(const QString& path);

} // namespace vq::annotations
