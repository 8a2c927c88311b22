#pragma once

#include "platform/XcbShmSegment.h"

#include <QRect>
#include <QSize>

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>

namespace vq::platform {

// A picture that the X server writes straight into memory shared with this process (MIT-SHM):
// 32 bits a pixel, blue in the lowest byte, rows packed. The memory is kept between reads and
// grows to the largest picture asked for: a fresh segment costs a page fault per 4 KiB on both
// sides, which takes longer than a grab itself. Released when the image goes, which must be
// before its connection closes.
class XcbShmImage final {
public:
    using Failure = XcbShmSegment::Failure;

    // Whether the server offers MIT-SHM and answers its version query (one round trip).
    static bool serverSupports(xcb_connection_t* connection);

    explicit XcbShmImage(xcb_connection_t* connection) : m_connection(connection) {}
    XcbShmImage(const XcbShmImage&) = delete;
    XcbShmImage& operator=(const XcbShmImage&) = delete;

    // Makes room for a picture of this size; the memory held is kept when it is large enough.
    std::optional<Failure> reserve(QSize size);
    // Reads an area of a drawable (in its pixels) into the picture, making room for it first.
    // False when no memory could be had, the server refused (an area off the drawable, a lost
    // connection) or the drawable's pixels are not 24 or 32 bits deep; the memory is then given
    // up, so the next read starts afresh.
    bool read(xcb_drawable_t drawable, const QRect& area);
    // read() in two steps, so that other requests can go with it in one round trip: ask sends
    // the request (nullopt when no memory could be had), receive waits for its answer. Nothing
    // else may use the picture in between.
    std::optional<xcb_shm_get_image_cookie_t> ask(xcb_drawable_t drawable, const QRect& area);
    bool receive(xcb_shm_get_image_cookie_t cookie, const QRect& area);
    // Detaches from the server (while the connection lasts) and from this process.
    void release();

    bool isAttached() const { return m_segment.isAttached(); }
    // The pixels of the last successful read, size() large; valid until the next read or release.
    std::uint8_t* pixels() const { return m_segment.data(); }
    QSize size() const { return m_size; }
    int stride() const { return m_size.width() * 4; }

private:
    xcb_connection_t* const m_connection;
    XcbShmSegment m_segment;
    QSize m_size;
};

} // namespace vq::platform
