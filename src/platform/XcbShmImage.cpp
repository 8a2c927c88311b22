/*
 * Fetches part of a drawable into one reusable shared segment, as a request and a later reply.
 * m_size says whether the segment holds a finished picture: it is emptied before a request goes
 * out and set once the reply is good. A bad reply gives the segment up, so the next request
 * attaches a new one.
 */
#include "platform/XcbShmImage.h"

#include "platform/XcbReply.h"

#include <xcb/shm.h>

#include <algorithm>

namespace vq::platform {

bool XcbShmImage::serverSupports(xcb_connection_t* connection)
{
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(connection, &xcb_shm_id);
    if (!shm || !shm->present) {
        return false;
    }
    const XcbReply<xcb_shm_query_version_reply_t> version(
        xcb_shm_query_version_reply(connection, xcb_shm_query_version(connection), nullptr));
    return version != nullptr;
}

std::optional<XcbShmImage::Failure> XcbShmImage::reserve(QSize size)
{
    const std::size_t bytes = std::size_t(std::max(size.width(), 0)) * std::size_t(std::max(size.height(), 0)) * 4;
    // A smaller picture reuses the memory: after 1920x1080 (8,294,400 bytes), 1280x720 needs
    // 3,686,400 and attaches nothing.
    if (m_segment.isAttached() && m_segment.size() >= bytes) {
        return std::nullopt;
    }
    m_size = QSize();
    return m_segment.attach(m_connection, bytes);
}

bool XcbShmImage::read(xcb_drawable_t drawable, const QRect& area)
{
    const std::optional<xcb_shm_get_image_cookie_t> cookie = ask(drawable, area);
    return cookie && receive(*cookie, area);
}

std::optional<xcb_shm_get_image_cookie_t> XcbShmImage::ask(xcb_drawable_t drawable, const QRect& area)
{
    // reserve() returns a value when it fails, so a true result here means there is no memory to
    // write into.
    if (area.isEmpty() || reserve(area.size())) {
        return std::nullopt;
    }
    m_size = QSize();
    return xcb_shm_get_image(m_connection, drawable, int16_t(area.x()), int16_t(area.y()), uint16_t(area.width()),
                             uint16_t(area.height()), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, m_segment.id(), 0);
}

bool XcbShmImage::receive(xcb_shm_get_image_cookie_t cookie, const QRect& area)
{
    const XcbReply<xcb_shm_get_image_reply_t> reply(xcb_shm_get_image_reply(m_connection, cookie, nullptr));
    if (!reply || (reply->depth != 24 && reply->depth != 32)) {
        release();
        return false;
    }
    m_size = area.size();
    return true;
}

void XcbShmImage::release()
{
    m_segment.release();
    m_size = QSize();
}

} // namespace vq::platform
