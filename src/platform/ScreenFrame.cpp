/*
 * Holds a captured picture either as an image or as borrowed pixels, which image() copies before
 * returning them; the destructor returns them if nobody did.
 */
#include "platform/ScreenFrame.h"

#include "platform/OpaqueCopy.h"

#include <utility>

namespace vq::platform {

// m_pixels and m_stride are declared before m_picture, so they are read before the image is moved
// away.
ScreenFrame::ScreenFrame(QImage image)
    : m_pixels(image.constBits()), m_stride(image.bytesPerLine()), m_picture(std::move(image))
{
}

ScreenFrame::ScreenFrame(const uchar* pixels, qsizetype stride, QImage picture, std::function<void()> release)
    : m_pixels(pixels), m_stride(stride), m_picture(std::move(picture)), m_release(std::move(release))
{
}

ScreenFrame::~ScreenFrame()
{
    giveBack();
}

QImage ScreenFrame::image(OpaqueCopyThreads threads)
{
    if (m_release) {
        copyOpaquePixels(m_picture.bits(), m_picture.bytesPerLine(), m_pixels, m_stride, m_picture.width(),
                         m_picture.height(), threads);
        giveBack();
        m_pixels = m_picture.constBits();
        m_stride = m_picture.bytesPerLine();
    }
    return m_picture;
}

void ScreenFrame::giveBack()
{
    // Cleared before the call, so the release runs once at most.
    if (auto release = std::exchange(m_release, nullptr)) {
        release();
    }
}

} // namespace vq::platform
