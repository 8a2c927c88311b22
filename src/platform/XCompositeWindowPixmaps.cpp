#include "platform/XCompositeWindowPixmaps.h"

#include "platform/Compositing.h"
#include "platform/FakeWindowPixmaps.h"
#include "platform/PlatformLog.h"
#include "platform/XcbReply.h"

#include <xcb/xcbext.h>

#include <algorithm>
#include <cstring>

namespace vq::platform {

template <>
std::shared_ptr<WindowPixmaps> makeDefaultService<WindowPixmaps>()
{
    if (useFakes()) {
        return std::make_shared<FakeWindowPixmaps>();
    }
    return std::make_shared<XCompositeWindowPixmaps>();
}

namespace {

// The two Composite requests used here, sent through libxcb's generic request path (the
// extension's own client library is not needed for them).
xcb_extension_t compositeExtension = {"Composite", 0};
constexpr uint8_t kQueryVersion = 0;
constexpr uint8_t kNameWindowPixmap = 6;

struct QueryVersionRequest {
    uint8_t major_opcode;
    uint8_t minor_opcode;
    uint16_t length;
    uint32_t client_major;
    uint32_t client_minor;
};
struct QueryVersionReply {
    uint8_t response_type;
    uint8_t pad0;
    uint16_t sequence;
    uint32_t length;
    uint32_t major_version;
    uint32_t minor_version;
    uint8_t pad1[16];
};
struct NameWindowPixmapRequest {
    uint8_t major_opcode;
    uint8_t minor_opcode;
    uint16_t length;
    uint32_t window;
    uint32_t pixmap;
};

template <class Request>
unsigned int send(xcb_connection_t* c, uint8_t opcode, bool isVoid, Request& request)
{
    struct iovec parts[4];
    xcb_protocol_request_t protocol = {2, &compositeExtension, opcode, uint8_t(isVoid ? 1 : 0)};
    parts[2].iov_base = &request;
    parts[2].iov_len = sizeof(request);
    parts[3].iov_base = nullptr;
    parts[3].iov_len = (-sizeof(request)) & 3;
    return xcb_send_request(c, isVoid ? XCB_REQUEST_CHECKED : 0, parts + 2, &protocol);
}

} // namespace

XCompositeWindowPixmaps::XCompositeWindowPixmaps() = default;

XCompositeWindowPixmaps::~XCompositeWindowPixmaps()
{
    if (m_connection) {
        xcb_disconnect(m_connection);
    }
}

bool XCompositeWindowPixmaps::connect()
{
    if (m_connection) {
        return m_extension;
    }
    xcb_connection_t* c = xcb_connect(nullptr, &m_screen);
    if (!c || xcb_connection_has_error(c)) {
        if (c) {
            xcb_disconnect(c);
        }
        return false;
    }
    m_connection = c;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < m_screen && it.rem; ++i) {
        xcb_screen_next(&it);
    }
    m_root = it.rem ? it.data->root : 0;
    const xcb_query_extension_reply_t* data = xcb_get_extension_data(c, &compositeExtension);
    if (!data || !data->present) {
        qCInfo(lcPlatform) << "the X server has no Composite extension";
        return false;
    }
    QueryVersionRequest request{};
    request.client_major = 0;
    request.client_minor = 4;
    const unsigned int sequence = send(c, kQueryVersion, false, request);
    xcb_generic_error_t* error = nullptr;
    const XcbReply<QueryVersionReply> reply(static_cast<QueryVersionReply*>(xcb_wait_for_reply(c, sequence, &error)));
    const XcbReply<xcb_generic_error_t> refused(error);
    // Naming window pixmaps came with version 0.2.
    m_extension = reply && (reply->major_version > 0 || reply->minor_version >= 2);
    return m_extension;
}

// The compositor keeps the windows redirected: without one there is no pixmap to name.
bool XCompositeWindowPixmaps::compositorRunning()
{
    return service<Compositing>().running();
}

bool XCompositeWindowPixmaps::canReadWindows()
{
    std::lock_guard lock(m_mutex);
    return connect() && compositorRunning();
}

// The compositor redirects the children of the root: a client window inside a window manager's
// frame is read through that frame.
xcb_window_t XCompositeWindowPixmaps::topLevel(xcb_window_t window)
{
    for (int depth = 0; depth < 64 && window; ++depth) {
        XcbReply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr));
        if (!tree) {
            return 0;
        }
        if (tree->parent == m_root || tree->parent == XCB_WINDOW_NONE) {
            return window;
        }
        window = tree->parent;
    }
    return 0;
}

QImage XCompositeWindowPixmaps::windowImage(quint32 windowID)
{
    std::lock_guard lock(m_mutex);
    if (!connect() || !compositorRunning()) {
        return {};
    }
    const xcb_window_t window = topLevel(windowID);
    if (!window) {
        return {};
    }
    const xcb_pixmap_t pixmap = xcb_generate_id(m_connection);
    NameWindowPixmapRequest request{};
    request.window = window;
    request.pixmap = pixmap;
    const unsigned int sequence = send(m_connection, kNameWindowPixmap, true, request);
    if (const XcbReply<xcb_generic_error_t> error{xcb_request_check(m_connection, xcb_void_cookie_t{sequence})}) {
        qCInfo(lcPlatform) << "the window" << window << "has no pixmap of its own (X error" << error->error_code << ")";
        return {};
    }
    QImage image;
    XcbReply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, pixmap), nullptr));
    if (geometry && geometry->width > 0 && geometry->height > 0 && (geometry->depth == 24 || geometry->depth == 32)) {
        const int w = geometry->width, h = geometry->height;
        const bool alpha = geometry->depth == 32;
        image = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
        const size_t row = size_t(w) * 4;
        // In bands, so no single reply grows beyond a few megabytes.
        const int band = std::max(1, int((4u << 20) / row));
        for (int top = 0; top < h && !image.isNull(); top += band) {
            const int rows = std::min(band, h - top);
            XcbReply<xcb_get_image_reply_t> reply(xcb_get_image_reply(
                m_connection,
                xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, 0, int16_t(top), uint16_t(w), uint16_t(rows), ~0u),
                nullptr));
            if (!reply || size_t(xcb_get_image_data_length(reply.get())) < row * size_t(rows)) {
                image = QImage();
                break;
            }
            const uint8_t* data = xcb_get_image_data(reply.get());
            for (int y = 0; y < rows; ++y) {
                auto* line = reinterpret_cast<quint32*>(image.scanLine(top + y));
                std::memcpy(line, data + row * size_t(y), row);
                if (!alpha) {
                    for (int x = 0; x < w; ++x) {
                        line[x] |= 0xff000000u;
                    }
                }
            }
        }
    }
    xcb_free_pixmap(m_connection, pixmap);
    xcb_flush(m_connection);
    return image;
}

} // namespace vq::platform
