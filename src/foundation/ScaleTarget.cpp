#include "foundation/ScaleTarget.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/macros.h>
#include <libavutil/pixdesc.h>
}

#include <cstring>

namespace vq::foundation {

namespace {
constexpr int kPaddedPixels = 64;
} // namespace

ScaleTarget::ScaleTarget() : m_frame(av_frame_alloc()) {}

ScaleTarget::~ScaleTarget()
{
    av_frame_free(&m_frame);
}

bool ScaleTarget::reserve(int width, int height, int pixelFormat)
{
    if (!m_frame || width < 1 || height < 1 || !av_pix_fmt_desc_get(AVPixelFormat(pixelFormat))) {
        return false;
    }
    if (m_frame->data[0] && m_frame->width == width && m_frame->height == height && m_frame->format == pixelFormat) {
        return true;
    }
    av_frame_unref(m_frame);
    // Every row is made room for a whole number of the widest vectors, so no row spills into the
    // next; alignment 0 is the largest the CPU's vector code uses, and FFmpeg pads the height to a
    // multiple of 32 and adds spare bytes at the end.
    m_frame->width = FFALIGN(width, kPaddedPixels);
    m_frame->height = height;
    m_frame->format = pixelFormat;
    if (av_frame_get_buffer(m_frame, 0) < 0) {
        av_frame_unref(m_frame);
        return false;
    }
    m_frame->width = width; // the picture; the rows keep their room
    return true;
}

uint8_t* const* ScaleTarget::planes() const
{
    return m_frame->data;
}

const int* ScaleTarget::strides() const
{
    return m_frame->linesize;
}

int ScaleTarget::width() const
{
    return m_frame && m_frame->data[0] ? m_frame->width : 0;
}

int ScaleTarget::height() const
{
    return m_frame && m_frame->data[0] ? m_frame->height : 0;
}

QImage ScaleTarget::toImage(QImage::Format format) const
{
    if (!m_frame || !m_frame->data[0]) {
        return {};
    }
    QImage image(m_frame->width, m_frame->height, format);
    if (image.isNull()) {
        return {};
    }
    const qsizetype rowBytes = std::min<qsizetype>(image.bytesPerLine(), m_frame->linesize[0]);
    for (int y = 0; y < m_frame->height; ++y) {
        std::memcpy(image.scanLine(y), m_frame->data[0] + qsizetype(y) * m_frame->linesize[0], size_t(rowBytes));
    }
    return image;
}

} // namespace vq::foundation
