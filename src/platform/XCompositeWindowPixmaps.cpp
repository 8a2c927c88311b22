#include "platform/XCompositeWindowPixmaps.h"

#include "platform/Compositing.h"
#include "platform/FakeWindowPixmaps.h"
#include "platform/PlatformLog.h"
#include "platform/XcbAtomCache.h"
#include "platform/XcbConnection.h"
#include "platform/XcbReply.h"

#include <QElapsedTimer>
#include <QRegion>

#include <xcb/damage.h>
#include <xcb/xcbext.h>

#include <poll.h>
#include <unistd.h>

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

// The Composite requests used here, sent through libxcb's generic request path (the extension's
// own client library is not needed for them).
xcb_extension_t compositeExtension = {"Composite", 0};
constexpr uint8_t kQueryVersion = 0;
constexpr uint8_t kRedirectWindow = 1;
constexpr uint8_t kUnredirectWindow = 3;
constexpr uint8_t kNameWindowPixmap = 6;
constexpr uint8_t kRedirectAutomatic = 0;
// How long a covered window may take to paint its hidden part into the pixmap it was given.
constexpr int kRepaintBoundMs = 500;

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
struct RedirectWindowRequest {
    uint8_t major_opcode;
    uint8_t minor_opcode;
    uint16_t length;
    uint32_t window;
    uint8_t update;
    uint8_t pad[3];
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

XCompositeWindowPixmaps::~XCompositeWindowPixmaps() = default;

bool XCompositeWindowPixmaps::connect()
{
    if (m_connection) {
        return m_extension;
    }
    auto connection = std::make_unique<XcbConnection>();
    if (!connection->isConnected()) {
        return false; // asked again on the next read
    }
    m_connection = std::move(connection);
    m_atoms = std::make_unique<XcbAtomCache>(m_connection->get());
    xcb_connection_t* c = m_connection->get();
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
    // Damage says when a covered window has painted its hidden part (no compositor, below).
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(c, &xcb_damage_id);
    if (m_extension && damage && damage->present) {
        const XcbReply<xcb_damage_query_version_reply_t> damageVersion(
            xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), nullptr));
        if (damageVersion) {
            m_damageNotify = uint8_t(damage->first_event + XCB_DAMAGE_NOTIFY);
        }
    }
    return m_extension;
}

xcb_connection_t* XCompositeWindowPixmaps::x() const
{
    return m_connection->get();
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
        XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(x(), xcb_query_tree(x(), window), nullptr));
        if (!tree) {
            return 0;
        }
        if (tree->parent == m_connection->root() || tree->parent == XCB_WINDOW_NONE) {
            return window;
        }
        window = tree->parent;
    }
    return 0;
}

// The part of a top-level window that other mapped windows above it cover, relative to the window.
// The program's own windows do not count: they are off the screen by the time a window is read.
QRegion XCompositeWindowPixmaps::coveredPart(xcb_window_t window)
{
    XcbReply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(x(), xcb_query_tree(x(), m_connection->root()), nullptr));
    XcbReply<xcb_get_geometry_reply_t> own(xcb_get_geometry_reply(x(), xcb_get_geometry(x(), window), nullptr));
    if (!tree || !own) {
        return {};
    }
    const QRect area(own->x, own->y, own->width + 2 * own->border_width, own->height + 2 * own->border_width);
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    // Bottom to top: only the windows after this one lie above it.
    const int at = int(std::find(children, children + count, window) - children);
    const xcb_atom_t pidAtom = (*m_atoms)("_NET_WM_PID");
    QRegion covered;
    for (int i = at + 1; i < count; ++i) {
        XcbReply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(x(), xcb_get_window_attributes(x(), children[i]), nullptr));
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE
            || attributes->_class == XCB_WINDOW_CLASS_INPUT_ONLY) {
            continue;
        }
        XcbReply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(x(), xcb_get_geometry(x(), children[i]), nullptr));
        if (!geometry) {
            continue;
        }
        const QRect above = QRect(geometry->x, geometry->y, geometry->width + 2 * geometry->border_width,
                                  geometry->height + 2 * geometry->border_width)
                                .intersected(area);
        if (above.isEmpty()) {
            continue;
        }
        if (pidAtom != XCB_ATOM_NONE) {
            XcbReply<xcb_get_property_reply_t> pid(xcb_get_property_reply(
                x(), xcb_get_property(x(), 0, children[i], pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr));
            if (pid && xcb_get_property_value_length(pid.get()) == 4
                && *static_cast<const uint32_t*>(xcb_get_property_value(pid.get())) == uint32_t(getpid())) {
                continue;
            }
        }
        covered += above.translated(-area.topLeft());
    }
    return covered;
}

// Without a compositor a window has no pixels of its own where others cover it. Redirected for a
// moment, it is given a pixmap, and the server asks it to paint the part that was covered: the
// read waits (bounded) until Damage reports that part painted. False when it was not painted in
// time; the window is then put back (unredirect) by the caller either way.
bool XCompositeWindowPixmaps::redirectForRead(xcb_window_t window, const QRegion& covered)
{
    // Damage reports the whole window when it starts to watch it: that report comes before this
    // round trip and is not counted. What the redirection paints (the exposed backgrounds) and
    // what the window paints after it comes later.
    const xcb_damage_damage_t damage = xcb_generate_id(x());
    xcb_damage_create(x(), damage, window, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    const xcb_get_input_focus_cookie_t marker = xcb_get_input_focus(x());
    XcbReply<xcb_get_input_focus_reply_t>(xcb_get_input_focus_reply(x(), marker, nullptr));
    const auto afterMarker = [marker](uint16_t eventSequence) {
        return uint16_t(eventSequence - uint16_t(marker.sequence)) < 0x8000;
    };
    RedirectWindowRequest redirect{};
    redirect.window = window;
    redirect.update = kRedirectAutomatic;
    const unsigned int sequence = send(x(), kRedirectWindow, true, redirect);
    if (const XcbReply<xcb_generic_error_t> error{xcb_request_check(x(), xcb_void_cookie_t{sequence})}) {
        qCInfo(lcPlatform) << "the window" << window << "cannot be redirected (X error" << error->error_code << ")";
        xcb_damage_destroy(x(), damage);
        return false;
    }
    QRegion painted;
    QElapsedTimer waited;
    waited.start();
    const int fd = xcb_get_file_descriptor(x());
    while (!(covered - painted).isEmpty() && waited.elapsed() < kRepaintBoundMs && !xcb_connection_has_error(x())) {
        while (const XcbReply<xcb_generic_event_t> event{xcb_poll_for_event(x())}) {
            if ((event->response_type & 0x7f) == m_damageNotify) {
                const auto* notify = reinterpret_cast<const xcb_damage_notify_event_t*>(event.get());
                if (notify->damage == damage && afterMarker(notify->sequence)) {
                    painted += QRect(notify->area.x, notify->area.y, notify->area.width, notify->area.height);
                }
            }
        }
        if ((covered - painted).isEmpty()) {
            break;
        }
        pollfd readable{fd, POLLIN, 0};
        ::poll(&readable, 1, int(std::max<qint64>(1, kRepaintBoundMs - waited.elapsed())));
    }
    xcb_damage_destroy(x(), damage);
    const bool complete = (covered - painted).isEmpty();
    qCInfo(lcPlatform).noquote() << "covered window" << window
                                 << (complete ? "painted its hidden part in" : "did not paint its hidden part within")
                                 << waited.elapsed() << "ms";
    return complete;
}

void XCompositeWindowPixmaps::unredirect(xcb_window_t window)
{
    RedirectWindowRequest request{};
    request.window = window;
    request.update = kRedirectAutomatic;
    send(x(), kUnredirectWindow, true, request);
    xcb_flush(x());
}

QImage XCompositeWindowPixmaps::windowImage(quint32 windowID)
{
    std::lock_guard lock(m_mutex);
    if (!connect()) {
        return {};
    }
    const bool composited = compositorRunning();
    if (!composited && !m_damageNotify) {
        return {};
    }
    const xcb_window_t window = topLevel(windowID);
    if (!window) {
        return {};
    }
    // Without a compositor the screen shows a window that nothing covers as it is: it is cut from
    // the picture of the screen. Only a covered one is read on its own.
    bool redirected = false;
    if (!composited) {
        const QRegion covered = coveredPart(window);
        if (covered.isEmpty()) {
            return {};
        }
        redirected = true;
        if (!redirectForRead(window, covered)) {
            unredirect(window);
            return {};
        }
    }
    const QImage image = readPixmap(window);
    if (redirected) {
        unredirect(window);
    }
    return image;
}

QImage XCompositeWindowPixmaps::readPixmap(xcb_window_t window)
{
    const xcb_pixmap_t pixmap = xcb_generate_id(x());
    NameWindowPixmapRequest request{};
    request.window = window;
    request.pixmap = pixmap;
    const unsigned int sequence = send(x(), kNameWindowPixmap, true, request);
    if (const XcbReply<xcb_generic_error_t> error{xcb_request_check(x(), xcb_void_cookie_t{sequence})}) {
        qCInfo(lcPlatform) << "the window" << window << "has no pixmap of its own (X error" << error->error_code << ")";
        return {};
    }
    QImage image;
    XcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(x(), xcb_get_geometry(x(), pixmap), nullptr));
    if (geometry && geometry->width > 0 && geometry->height > 0 && (geometry->depth == 24 || geometry->depth == 32)) {
        const int w = geometry->width, h = geometry->height;
        const bool alpha = geometry->depth == 32;
        image = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
        const size_t row = size_t(w) * 4;
        // In bands, so no single reply grows beyond a few megabytes.
        const int band = std::max(1, int((4u << 20) / row));
        for (int top = 0; top < h && !image.isNull(); top += band) {
            const int rows = std::min(band, h - top);
            XcbReply<xcb_get_image_reply_t> reply(
                xcb_get_image_reply(x(),
                                    xcb_get_image(x(), XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, 0, int16_t(top), uint16_t(w),
                                                  uint16_t(rows), ~0u),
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
    xcb_free_pixmap(x(), pixmap);
    xcb_flush(x());
    return image;
}

} // namespace vq::platform
