#pragma once

#include <QByteArray>
#include <QImage>

namespace vq {

// Encodes an image as PNG data. Throws PirkError("PNG 导出失败") when it cannot.
// Holds no state; callable from any thread.
QByteArray pngData(const QImage& image);

} // namespace vq
