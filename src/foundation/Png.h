#pragma once

#include <QByteArray>
#include <QImage>

class QThreadPool;

namespace vq::foundation {

// Encodes an image as PNG data. Throws PirkError("PNG 导出失败") when it cannot.
// Holds no state; callable from any thread. The work is spread over the pool (the global one when
// none is given) and the calling thread.
QByteArray pngData(const QImage& image, QThreadPool* pool = nullptr);

} // namespace vq::foundation
