#pragma once

#include "platform/OpaqueCopy.h"

#include <QImage>

#include <functional>

namespace vq::platform {

// A picture of the screen where the capture service read it, before it becomes an image of its
// own: pixels() holds 32-bit words 0x??RRGGBB (the top byte undefined, as the X server leaves
// it), rows stride() bytes apart. A reader that needs only the colours (a PNG encoder) takes
// them from there and spares a copy on the way. The memory may be the service's: it reads no
// other picture into it until image() has been taken or the frame goes. One thread at a time.
class ScreenFrame {
public:
    // A frame that is its image already (the top bytes are opaque).
    explicit ScreenFrame(QImage image);
    // Pixels lent by their owner until release runs; image() copies them into picture, an RGB32
    // image of the same size made beforehand.
    ScreenFrame(const uchar* pixels, qsizetype stride, QImage picture, std::function<void()> release);
    ~ScreenFrame();
    ScreenFrame(const ScreenFrame&) = delete;
    ScreenFrame& operator=(const ScreenFrame&) = delete;

    // Valid until image() is taken.
    const uchar* pixels() const { return m_pixels; }
    qsizetype stride() const { return m_stride; }
    QSize size() const { return m_picture.size(); }
    // The picture as an opaque RGB32 image of its own; the lent pixels go back to their owner.
    // Taken once: later calls give the same image. threads: who copies the lent pixels.
    QImage image(OpaqueCopyThreads threads = OpaqueCopyThreads::pool);

private:
    void giveBack();

    const uchar* m_pixels = nullptr;
    qsizetype m_stride = 0;
    QImage m_picture;
    std::function<void()> m_release; // set while the pixels are lent
};

} // namespace vq::platform
