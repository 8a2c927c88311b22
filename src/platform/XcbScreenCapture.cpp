/*
 * Lists the monitors and windows of an X server through xcb and takes pictures of its root window.
 * Listing sends requests in groups and reads the replies afterwards, so that waiting is shared
 * between many questions. A picture comes through a shared memory segment when the server supports
 * it, either copied into a recycled image or lent to a ScreenFrame, and otherwise through the
 * socket in bands. The segment holds one picture at a time: m_grabMutex guards it and m_sharedLent
 * marks it as lent, so the next shared read, and relinquish(), wait until the frame gives it back.
 * prepare() can run ahead of the first picture to warm the buffers, but the picture calls also
 * work without it.
 */
#include "platform/XcbScreenCapture.h"

#include "platform/FakeScreenCapture.h"
#include "platform/OpaqueCopy.h"
#include "platform/PlatformError.h"
#include "platform/PlatformLog.h"
#include "platform/QtScreens.h"
#include "platform/XcbAtoms.h"
#include "platform/XcbReply.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSet>

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>

namespace vq::platform {

template <>
std::shared_ptr<ScreenCapture> makeDefaultService<ScreenCapture>()
{
    if (useFakes()) {
        return std::make_shared<FakeScreenCapture>();
    }
    return std::make_shared<XcbScreenCapture>();
}

namespace {

template <class T>
using Reply = XcbReply<T>;

// Codes given to captureError(): this one when there is no connection to an X server, the next
// when an area is empty, memory runs out or the server gives no usable picture.
constexpr qlonglong kNoServer = 1;
constexpr qlonglong kGrabFailed = 2;
// Windows asked about before the answers of the ones before them are read.
constexpr qsizetype kWindowsAskedAtOnce = 16;

PlatformError captureError(qlonglong code, const QString& text)
{
    return PlatformError(kScreenCaptureStreamErrorDomain, code, text);
}

} // namespace

XcbScreenCapture::XcbScreenCapture()
{
    if (!m_x.isConnected()) {
        qCWarning(lcPlatform) << "screen capture: no X server";
        return;
    }
    // The root's size as the connection's setup data gives it. prepare() and readableArea() clip
    // to it, and monitorsFrom() uses it when RandR names no monitor.
    m_rootWidth = m_x.screen()->width_in_pixels;
    m_rootHeight = m_x.screen()->height_in_pixels;
    m_shm = XcbShmImage::serverSupports(m_x.get());
}

XcbScreenCapture::~XcbScreenCapture() = default;

CaptureCapabilities XcbScreenCapture::capabilities() const
{
    CaptureCapabilities caps;
    // Pictures are read from the root as the screen shows it, so a window cannot be left out of
    // them; the screenshot calls take a list of windows to exclude but have no use for it.
    caps.excludesWindows = false;
    caps.listsWindows = m_x.isConnected();
    caps.sharedMemory = m_shm;
    caps.leavesCursorOut = true; // the root picture never holds the pointer
    caps.needsPermission = false;
    return caps;
}

namespace {

// The raw value of a property, or empty when it is missing.
QByteArray readProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                        int* format = nullptr)
{
    // An atom the server does not know means no window can carry the property, and asking with
    // atom 0 would only bring back an error.
    if (property == XCB_ATOM_NONE) {
        return {};
    }
    // The length is counted in units of 4 bytes, so 1 << 20 allows up to 4 MiB; a longer value
    // would be cut there.
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 1 << 20), nullptr));
    // A missing property answers with type None. One that exists with another type than the one
    // asked for answers with its real type and no data, so it comes out empty as well.
    if (!reply || reply->type == XCB_ATOM_NONE) {
        return {};
    }
    if (format) {
        *format = reply->format;
    }
    const int length = xcb_get_property_value_length(reply.get());
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())), length);
}

// Reads 32-bit values in the machine's byte order, as xcb delivers them. memcpy avoids depending
// on the alignment of the bytes, and a tail shorter than 4 bytes is dropped: 10 bytes give two
// values.
QList<quint32> cardinals(const QByteArray& data)
{
    QList<quint32> values;
    for (qsizetype i = 0; i + 4 <= data.size(); i += 4) {
        quint32 v;
        std::memcpy(&v, data.constData() + i, 4);
        values.append(v);
    }
    return values;
}

} // namespace

QList<CaptureDisplay> XcbScreenCapture::monitors()
{
    // The 1 asks for active monitors only.
    return monitorsFrom(xcb_randr_get_monitors(m_x.get(), m_x.root(), 1));
}

// Takes a cookie instead of sending the request itself, so that callers can send other requests
// beside it and wait once. The reply belongs to this call, so a cookie is passed here once. The
// result has at least one display, even when the request fails.
QList<CaptureDisplay> XcbScreenCapture::monitorsFrom(xcb_randr_get_monitors_cookie_t cookie)
{
    QList<CaptureDisplay> result;
    Reply<xcb_randr_get_monitors_reply_t> monitors(xcb_randr_get_monitors_reply(m_x.get(), cookie, nullptr));
    if (monitors) {
        auto it = xcb_randr_get_monitors_monitors_iterator(monitors.get());
        for (; it.rem > 0; xcb_randr_monitor_info_next(&it)) {
            const xcb_randr_monitor_info_t* info = it.data;
            CaptureDisplay display;
            display.name = monitorName(info->name);
            // A name without a display number gives 0, the same identifier as the whole-root
            // display below.
            display.displayID = QtScreens::displayNumberForName(display.name).value_or(0);
            display.pixelFrame = QRect(info->x, info->y, info->width, info->height);
            result.append(display);
        }
    }
    if (result.isEmpty()) {
        // No RandR monitors: the whole root is one display (identifier 0, "unknown").
        result.append(CaptureDisplay{0, QString(), QRect(0, 0, m_rootWidth, m_rootHeight)});
    }
    return result;
}

// Looks the name up in the cache and asks the server only for an atom not met before, since an
// atom keeps its name for as long as the server runs.
QString XcbScreenCapture::monitorName(xcb_atom_t atom)
{
    {
        std::lock_guard lock(m_namesMutex);
        if (const auto it = m_monitorNames.constFind(atom); it != m_monitorNames.cend()) {
            return *it;
        }
    }
    // The lock is not held while the name is fetched, so a slow answer does not block other
    // threads. Two threads may then fetch the same atom; the second insert writes the same name
    // again.
    const QString name = atomName(m_x.get(), atom);
    std::lock_guard lock(m_namesMutex);
    m_monitorNames.insert(atom, name);
    return name;
}

QList<quint32> XcbScreenCapture::stackingBottomToTop()
{
    const QByteArray stacking =
        readProperty(m_x.get(), m_x.root(), m_atoms("_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW);
    if (!stacking.isEmpty()) {
        return cardinals(stacking);
    }
    // No EWMH window manager: the root's children in stacking order.
    QList<quint32> children;
    // QueryTree lists children from the bottommost to the topmost, the same order as the EWMH
    // list. A failed reply leaves the list empty.
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(m_x.get(), xcb_query_tree(m_x.get(), m_x.root()), nullptr));
    if (tree) {
        const xcb_window_t* list = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            children.append(list[i]);
        }
    }
    return children;
}

// Sends all requests about one window and returns a function that reads the answers. That function
// must be called exactly once: with true it takes the replies and builds the window, with false it
// discards them. It copies the cookies and atoms, so it outlives this call, but it needs the
// connection to stay open.
std::function<std::optional<CaptureWindow>(bool wanted)> XcbScreenCapture::askAboutWindow(quint32 window,
                                                                                          quint32 currentDesktop)
{
    // Every request is sent before any reply is read, and the caller asks about every window
    // before reading any answer: one round trip for the whole desktop instead of one per
    // property, or per window, which is what made listing a busy desktop slow.
    const xcb_atom_t frameExtents = m_atoms("_NET_FRAME_EXTENTS");
    const xcb_atom_t wmState = m_atoms("_NET_WM_STATE");
    const xcb_atom_t wmDesktop = m_atoms("_NET_WM_DESKTOP");
    const xcb_atom_t windowType = m_atoms("_NET_WM_WINDOW_TYPE");
    const xcb_atom_t netName = m_atoms("_NET_WM_NAME");
    const xcb_atom_t utf8 = m_atoms("UTF8_STRING");
    const xcb_atom_t wmPid = m_atoms("_NET_WM_PID");
    const xcb_atom_t stateHidden = m_atoms("_NET_WM_STATE_HIDDEN");
    const xcb_atom_t stateAbove = m_atoms("_NET_WM_STATE_ABOVE");
    const xcb_atom_t typeDesktop = m_atoms("_NET_WM_WINDOW_TYPE_DESKTOP");
    const xcb_atom_t typeDock = m_atoms("_NET_WM_WINDOW_TYPE_DOCK");
    const xcb_atom_t typeNormal = m_atoms("_NET_WM_WINDOW_TYPE_NORMAL");
    const xcb_atom_t typeDialog = m_atoms("_NET_WM_WINDOW_TYPE_DIALOG");
    // The types that decide a window's layer. Anything else in the property is treated as private
    // and passed over.
    QSet<quint32> standardTypes{typeDesktop, typeDock, typeNormal, typeDialog};
    for (const char* name :
         {"_NET_WM_WINDOW_TYPE_TOOLBAR", "_NET_WM_WINDOW_TYPE_MENU", "_NET_WM_WINDOW_TYPE_UTILITY",
          "_NET_WM_WINDOW_TYPE_SPLASH", "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU", "_NET_WM_WINDOW_TYPE_POPUP_MENU",
          "_NET_WM_WINDOW_TYPE_TOOLTIP", "_NET_WM_WINDOW_TYPE_NOTIFICATION", "_NET_WM_WINDOW_TYPE_COMBO",
          "_NET_WM_WINDOW_TYPE_DND"}) {
        standardTypes.insert(m_atoms(name));
    }
    // Atoms the server does not know all end up as 0 in the set; without this a 0 in the property
    // would count as a standard type.
    standardTypes.remove(XCB_ATOM_NONE);

    xcb_connection_t* c = m_x.get();
    // Asks for WM_NAME in place of an unknown atom, so each request stays valid and each cookie
    // has a reply to take. The value lambda throws that reply away when told the atom is not
    // known.
    const auto request = [c, window](xcb_atom_t property, xcb_atom_t type) {
        return xcb_get_property(c, 0, window, property == XCB_ATOM_NONE ? xcb_atom_t(XCB_ATOM_WM_NAME) : property, type,
                                0, 1 << 20);
    };
    auto attributesCookie = xcb_get_window_attributes(c, window);
    auto geometryCookie = xcb_get_geometry(c, window);
    // GetGeometry gives a position relative to the parent, which may be a window manager's frame.
    // Translating the window's own (0, 0) gives its place on the root instead.
    auto translateCookie = xcb_translate_coordinates(c, window, m_x.root(), 0, 0);
    const auto extentsCookie = request(frameExtents, XCB_ATOM_CARDINAL);
    const auto stateCookie = request(wmState, XCB_ATOM_ATOM);
    const auto desktopCookie = request(wmDesktop, XCB_ATOM_CARDINAL);
    const auto typeCookie = request(windowType, XCB_ATOM_ATOM);
    const auto netNameCookie = request(netName, utf8);
    const auto nameCookie = request(XCB_ATOM_WM_NAME, XCB_ATOM_ANY);
    const auto pidCookie = request(wmPid, XCB_ATOM_CARDINAL);
    const auto classCookie = request(XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
    // The raw value of a property reply; empty when it is missing (or its atom is unknown).
    const auto value = [c](xcb_get_property_cookie_t cookie, bool known) {
        // The reply is taken before known is looked at: returning earlier would leave it queued on
        // the connection.
        Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, nullptr));
        if (!known || !reply || reply->type == XCB_ATOM_NONE) {
            return QByteArray();
        }
        return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                          xcb_get_property_value_length(reply.get()));
    };

    return [=](bool wanted) -> std::optional<CaptureWindow> {
        // Discarding by sequence number lets xcb drop the replies when they arrive, without
        // waiting for them here.
        if (!wanted) {
            for (const unsigned int sequence :
                 {attributesCookie.sequence, geometryCookie.sequence, translateCookie.sequence, extentsCookie.sequence,
                  stateCookie.sequence, desktopCookie.sequence, typeCookie.sequence, netNameCookie.sequence,
                  nameCookie.sequence, pidCookie.sequence, classCookie.sequence}) {
                xcb_discard_reply(c, sequence);
            }
            return std::nullopt;
        }
        Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, attributesCookie, nullptr));
        Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, geometryCookie, nullptr));
        Reply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(c, translateCookie, nullptr));
        // Every reply is taken (so none is left queued), in the order the requests went out.
        const QByteArray extentsData = value(extentsCookie, frameExtents != XCB_ATOM_NONE);
        const QByteArray stateData = value(stateCookie, wmState != XCB_ATOM_NONE);
        const QByteArray desktopData = value(desktopCookie, wmDesktop != XCB_ATOM_NONE);
        const QByteArray typeData = value(typeCookie, windowType != XCB_ATOM_NONE);
        const QByteArray netTitle = value(netNameCookie, netName != XCB_ATOM_NONE);
        const QByteArray plainTitle = value(nameCookie, true);
        const QByteArray pidData = value(pidCookie, wmPid != XCB_ATOM_NONE);
        const QByteArray classData = value(classCookie, true);
        if (!attributes || !geometry || !origin) {
            return std::nullopt; // the window went away meanwhile
        }
        CaptureWindow w;
        w.windowID = window;
        QRect frame(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
        const QList<quint32> extents = cardinals(extentsData);
        if (extents.size() == 4) { // left, right, top, bottom
            // Grows the client area to include the window manager's frame. Extents of 1, 1, 30, 1
            // around an 800x600 window at (100, 130) give 802x631 at (99, 100). A list of any
            // other length leaves the client area as it is.
            frame.adjust(-int(extents[0]), -int(extents[2]), int(extents[1]), int(extents[3]));
        }
        w.pixelFrame = frame;

        bool hidden = false;
        // The whole list is read, as both states may be set in either order. The layer set here is
        // provisional: a dock that is also kept above ends at 20, while a normal window or dialog
        // keeps the 3.
        for (quint32 state : cardinals(stateData)) {
            if (state == stateHidden) {
                hidden = true;
            } else if (state == stateAbove) {
                w.layer = 3; // kept above the others: a floating window
            }
        }
        const QList<quint32> desktop = cardinals(desktopData);
        // A window without the property counts as being on the current desktop, and 0xFFFFFFFF is
        // the EWMH value for all desktops. With desktop 2 shown, a window on 2 passes and one on 1
        // does not.
        const bool onDesktop = desktop.isEmpty() || desktop[0] == 0xFFFFFFFFu || desktop[0] == currentDesktop;
        // Viewable means that the window and all its ancestors are mapped; being covered by other
        // windows does not matter.
        w.onScreen = attributes->map_state == XCB_MAP_STATE_VIEWABLE && !hidden && onDesktop;

        // The types come in order of preference and may begin with private ones (Qt names its
        // frameless windows with one of KDE's first): the first standard type is the window's.
        const QList<quint32> types = cardinals(typeData);
        // A list of a private type followed by the dock type gives a dock, layer 20. With no
        // standard type in the list the layer stays as the states left it.
        const auto type =
            std::find_if(types.cbegin(), types.cend(), [&](quint32 t) { return standardTypes.contains(t); });
        if (type != types.cend()) {
            if (*type == typeDesktop) {
                w.layer = -1;
            } else if (*type == typeDock) {
                w.layer = 20;
            } else if (*type != typeNormal && *type != typeDialog) {
                w.layer = 8; // menus, toolbars, utilities, splashes, notifications
            }
        }

        // _NET_WM_NAME is UTF-8 by definition and wins. WM_NAME was asked for with any type and is
        // decoded with the local encoding.
        if (!netTitle.isEmpty()) {
            w.title = QString::fromUtf8(netTitle);
        } else if (!plainTitle.isEmpty()) {
            w.title = QString::fromLocal8Bit(plainTitle);
        }

        const QList<quint32> pid = cardinals(pidData);
        // A missing or zero process number leaves the window without an owner, even when WM_CLASS
        // is set.
        if (!pid.isEmpty() && pid[0] != 0) {
            CaptureWindowOwner owner;
            owner.processID = pid[0];
            // WM_CLASS holds "instance\0Class\0": the class names the application.
            const QList<QByteArray> wmClass = classData.split('\0');
            // "term\0Term\0" splits into "term", "Term" and an empty last part, so index 1 is the
            // class. A value without a zero byte has one part and goes on to the process's name.
            if (wmClass.size() >= 2 && !wmClass[1].isEmpty()) {
                owner.applicationName = QString::fromLocal8Bit(wmClass[1]);
            } else {
                QFile comm(QStringLiteral("/proc/%1/comm").arg(owner.processID));
                if (comm.open(QIODevice::ReadOnly)) {
                    owner.applicationName = QString::fromLocal8Bit(comm.readAll());
                }
            }
            w.owner = owner;
        }
        return w;
    };
}

ShareableContent XcbScreenCapture::shareableContent()
{
    // A default stop_token has no stop state, so this listing runs to its end.
    return shareableContentUntil(std::stop_token());
}

// Lists the displays and the windows on screen, bottom to top. A stop request does not throw: the
// call returns the displays and the windows read so far, so a caller that stops must expect a
// partial list.
ShareableContent XcbScreenCapture::shareableContentUntil(const std::stop_token& stop)
{
    if (!m_x.isConnected()) {
        throw captureError(kNoServer, QStringLiteral("No X server to capture"));
    }
    ShareableContent content;
    // The displays, the desktop shown and the windows' order asked at once: one round trip.
    xcb_connection_t* c = m_x.get();
    const xcb_atom_t desktopAtom = m_atoms("_NET_CURRENT_DESKTOP");
    const auto monitorsCookie = xcb_randr_get_monitors(c, m_x.root(), 1);
    // As in askAboutWindow(), a valid atom goes out even when the real one is unknown, and the
    // check of desktopAtom below ignores that reply.
    const xcb_atom_t desktopAsked = desktopAtom == XCB_ATOM_NONE ? xcb_atom_t(XCB_ATOM_WM_NAME) : desktopAtom;
    const auto desktopCookie = xcb_get_property(c, 0, m_x.root(), desktopAsked, XCB_ATOM_CARDINAL, 0, 1);
    // This waits for its own reply while the two requests above are still open. xcb keeps replies
    // by sequence number, so they can be collected afterwards.
    QList<quint32> order = stackingBottomToTop();
    content.displays = monitorsFrom(monitorsCookie);
    Reply<xcb_get_property_reply_t> desktop(xcb_get_property_reply(c, desktopCookie, nullptr));
    quint32 currentDesktop = 0;
    // Without a usable answer the current desktop stays 0, the number of the first desktop.
    if (desktopAtom != XCB_ATOM_NONE && desktop && desktop->type == XCB_ATOM_CARDINAL
        && xcb_get_property_value_length(desktop.get()) >= 4) {
        std::memcpy(&currentDesktop, xcb_get_property_value(desktop.get()), 4);
    }
    using Answer = std::function<std::optional<CaptureWindow>(bool)>;
    // Batches sent but not yet read, oldest first. One is kept in flight while another is read:
    // with 40 windows, 16 and 16 go out, the first 16 are read, the last 8 go out, and so on, with
    // at most 32 windows open at once.
    std::deque<std::vector<Answer>> asked;
    qsizetype next = 0;
    const auto askMore = [&] {
        // After a stop request no new batch is sent, but those already sent still go through the
        // loop below, which must empty the queue.
        if (next >= order.size() || stop.stop_requested()) {
            return;
        }
        std::vector<Answer> batch;
        for (const qsizetype end = std::min(order.size(), next + kWindowsAskedAtOnce); next < end; ++next) {
            batch.push_back(askAboutWindow(order[next], currentDesktop));
        }
        asked.push_back(std::move(batch));
    };
    askMore();
    while (!asked.empty()) {
        // Sending the next batch before reading the oldest lets the server work on it meanwhile.
        // The stop request is looked at once per batch, so a batch begun as wanted is read whole.
        askMore();
        const std::vector<Answer> batch = std::move(asked.front());
        asked.pop_front();
        // Every answer asked for is taken or thrown away: none is left on the connection.
        const bool wanted = !stop.stop_requested();
        for (const Answer& answer : batch) {
            // A window that vanished has no value, and one that is hidden, unmapped or on another
            // desktop is left out here.
            if (auto w = answer(wanted); w && w->onScreen) {
                content.windows.append(*w);
            }
        }
    }
    return content;
}

QList<CaptureDisplay> XcbScreenCapture::displays()
{
    if (!m_x.isConnected()) {
        throw captureError(kNoServer, QStringLiteral("No X server to capture"));
    }
    return monitors();
}

// Takes and drops one picture per display so that the first real capture finds its buffers ready.
// Failure is not passed on: without a server it returns, and a failed grab is logged.
void XcbScreenCapture::prepare()
{
    if (!m_x.isConnected()) {
        return;
    }
    QElapsedTimer timer;
    timer.start();
    // One picture of each display, all held at once: each is taken into a buffer of its own that
    // the recycled buffers then keep for the pictures of the captures (the size a capture asks
    // for), and the grab's segment gets its pages on both sides of the connection.
    QList<QRect> areas;
    const QList<CaptureDisplay> displays = monitors();
    {
        std::lock_guard lock(m_grabMutex);
        // Gives displayFrame() a position to guess from at its first call.
        m_lastDisplays = displays;
    }
    for (const CaptureDisplay& display : displays) {
        const QRect area = display.pixelFrame.intersected(QRect(0, 0, m_rootWidth, m_rootHeight));
        if (!area.isEmpty()) {
            areas.append(area);
        }
    }
    // Keeping the pictures until the end makes each grab use another buffer; dropping them one by
    // one would let the same buffer serve them all.
    QList<QImage> pictures;
    try {
        for (const QRect& area : std::as_const(areas)) {
            pictures.append(grabRoot(area));
        }
    } catch (const PlatformError& e) {
        qCWarning(lcPlatform) << "screen capture: no picture ahead of the first capture:" << e.description();
    }
    qCDebug(lcPlatform) << "screen capture: ready for" << pictures.size() << "display(s) in" << timer.elapsed()
                        << "ms, shared memory:" << m_shared.isAttached();
}

// Gives back the segment and the idle buffers. It waits for a lent picture first, because the
// frame still reads from the segment; a thread that holds such a frame must not call this, or it
// waits for itself.
void XcbScreenCapture::relinquish()
{
    std::unique_lock lock(m_grabMutex);
    waitForSharedPicture(lock);
    m_shared.release();
    m_pictures.dropIdle();
}

// Topmost window first, the reverse of the order in shareableContent(). Without a server the list
// is empty and nothing is thrown.
QList<quint32> XcbScreenCapture::windowOrder()
{
    if (!m_x.isConnected()) {
        return {};
    }
    QList<quint32> order = stackingBottomToTop();
    std::reverse(order.begin(), order.end());
    return order;
}

// Turns a source rectangle relative to the display into root pixels, taking the scale from the
// ratio of output to source size. A source of (100, 50, 960, 540) with output 1920x1080 has scale
// 2, so on a display at (1920, 0) it gives (2120, 100, 1920, 1080). The result has exactly the
// output size, so pictures are not resampled.
QRect XcbScreenCapture::areaOf(const CaptureDisplay& display, const QRectF& sourceRect, const QSize& outputSize) const
{
    if (!m_x.isConnected()) {
        throw captureError(kNoServer, QStringLiteral("No X server to capture"));
    }
    if (outputSize.isEmpty() || sourceRect.width() <= 0 || sourceRect.height() <= 0) {
        throw captureError(kGrabFailed, QStringLiteral("Empty capture area"));
    }
    const double sx = outputSize.width() / sourceRect.width();
    const double sy = outputSize.height() / sourceRect.height();
    return QRect(display.pixelFrame.x() + qRound(sourceRect.x() * sx),
                 display.pixelFrame.y() + qRound(sourceRect.y() * sy), outputSize.width(), outputSize.height());
}

// The part of the area that lies on both the display and the root. Callers compare it with the
// area itself: equal means it can be read in one piece, whereas the server refuses a read that
// reaches outside the root.
QRect XcbScreenCapture::readableArea(const CaptureDisplay& display, const QRect& area) const
{
    return area.intersected(display.pixelFrame).intersected(QRect(0, 0, m_rootWidth, m_rootHeight));
}

QImage XcbScreenCapture::screenshot(const CaptureDisplay& display, const QList<quint32>&, const QRectF& sourceRect,
                                    const QSize& outputSize)
{
    const QRect wanted = areaOf(display, sourceRect, outputSize);
    const QRect readable = readableArea(display, wanted);
    if (readable == wanted) {
        return grabRoot(wanted);
    }
    // Part of the area lies off the display: it stays black.
    QImage image(outputSize, QImage::Format_RGB32);
    image.fill(Qt::black);
    if (!readable.isEmpty()) {
        const QImage part = grabRoot(readable);
        // Where the readable part begins inside the wanted one. An area 200 wide starting 40
        // pixels left of the display has 160 readable columns, and at.x() is 40, so each row is
        // copied to byte 160 of its line.
        const QPoint at = readable.topLeft() - wanted.topLeft();
        for (int y = 0; y < part.height(); ++y) {
            std::memcpy(image.scanLine(at.y() + y) + at.x() * 4, part.constScanLine(y), size_t(part.width()) * 4);
        }
    }
    return image;
}

// Returns null when no display has this number any more. A correct guess gives the frame from the
// requests already sent; a wrong one costs a second grab through screenshotFrame().
std::unique_ptr<ScreenFrame> XcbScreenCapture::displayFrame(quint32 displayID, const QList<quint32>& excludedWindows,
                                                            const QRectF& sourceRect, const QSize& outputSize)
{
    const auto numbered = [displayID](const QList<CaptureDisplay>& displays) -> std::optional<CaptureDisplay> {
        const auto it = std::find_if(displays.cbegin(), displays.cend(),
                                     [displayID](const CaptureDisplay& d) { return d.displayID == displayID; });
        return it == displays.cend() ? std::nullopt : std::optional<CaptureDisplay>(*it);
    };
    // Where the display was at the last picture is where its picture is asked for, together with
    // the displays as they are: one round trip. The answer says whether it is still there.
    areaOf(CaptureDisplay{}, sourceRect, outputSize); // throws for an empty request before anything is sent
    const xcb_randr_get_monitors_cookie_t monitorsCookie = xcb_randr_get_monitors(m_x.get(), m_x.root(), 1);
    std::optional<CaptureDisplay> display;
    if (m_shm) {
        // Held from asking for the picture until it is lent, since the server writes into the one
        // segment in between. Waiting comes first: asking while a frame is lent would overwrite
        // the pixels it reads.
        std::unique_lock lock(m_grabMutex);
        waitForSharedPicture(lock);
        std::optional<QRect> guessed;
        std::optional<xcb_shm_get_image_cookie_t> pictureCookie;
        if (const std::optional<CaptureDisplay> last = numbered(m_lastDisplays)) {
            const QRect area = areaOf(*last, sourceRect, outputSize);
            // The guess is asked for only when the area is wholly readable. If ask() gives no
            // cookie, guessed stays empty and the normal path below takes the picture.
            if (readableArea(*last, area) == area && (pictureCookie = m_shared.ask(m_x.root(), area))) {
                guessed = area;
            }
        }
        // Stored before the picture is checked, so that after a display has moved the next call
        // guesses from its new place.
        m_lastDisplays = monitorsFrom(monitorsCookie);
        display = numbered(m_lastDisplays);
        if (pictureCookie) {
            // Received even if the display has moved or gone, because the request was sent and its
            // answer has to be taken.
            const bool read = m_shared.receive(*pictureCookie, *guessed);
            // If the display moved from x 1920 to 0, the new area differs from the guess; the
            // picture shows the wrong place and is passed over.
            if (read && display && areaOf(*display, sourceRect, outputSize) == *guessed) {
                if (std::unique_ptr<ScreenFrame> frame = lendRead(*guessed)) {
                    return frame;
                }
            }
        }
    } else {
        display = numbered(monitorsFrom(monitorsCookie));
    }
    if (!display) {
        return nullptr;
    }
    // The lock above has gone out of scope here, as it must: screenshotFrame() may lock the same
    // mutex again.
    return screenshotFrame(*display, excludedWindows, sourceRect, outputSize);
}

// Lends the shared picture when the whole area is readable, which spares a copy up front. An area
// partly off the display needs black edges, so it goes through screenshot() and becomes an image
// of its own.
std::unique_ptr<ScreenFrame> XcbScreenCapture::screenshotFrame(const CaptureDisplay& display,
                                                               const QList<quint32>& excludedWindows,
                                                               const QRectF& sourceRect, const QSize& outputSize)
{
    const QRect wanted = areaOf(display, sourceRect, outputSize);
    if (m_shm && readableArea(display, wanted) == wanted) {
        if (std::unique_ptr<ScreenFrame> frame = lendShared(wanted)) {
            return frame;
        }
        qCWarning(lcPlatform) << "screen capture: shared memory grab failed, reading through the socket";
    }
    return std::make_unique<ScreenFrame>(screenshot(display, excludedWindows, sourceRect, outputSize));
}

// Expects an area inside the root. A failed shared read falls back to the socket, so an error
// reaches the caller only when grabPlain() throws.
QImage XcbScreenCapture::grabRoot(const QRect& pixels)
{
    if (m_shm) {
        QImage image = grabShared(pixels);
        if (!image.isNull()) {
            return image;
        }
        qCWarning(lcPlatform) << "screen capture: shared memory grab failed, reading through the socket";
    }
    return grabPlain(pixels);
}

// The caller must have locked m_grabMutex with this lock. The wait releases it, so the frame's
// callback can clear the flag, and holds it again on return.
void XcbScreenCapture::waitForSharedPicture(std::unique_lock<std::mutex>& lock)
{
    m_sharedReturned.wait(lock, [this] { return !m_sharedLent; });
}

// A null image stands for both a failed read and a lack of memory; grabRoot() treats them alike.
QImage XcbScreenCapture::grabShared(const QRect& r)
{
    std::unique_lock lock(m_grabMutex);
    waitForSharedPicture(lock);
    if (!m_shared.read(m_x.root(), r)) {
        return {};
    }
    QImage image = m_pictures.image(r.size(), QImage::Format_RGB32);
    if (image.isNull()) {
        return {};
    }
    // Copied while the lock is held, because the next read overwrites the segment.
    copyOpaquePixels(image.bits(), image.bytesPerLine(), m_shared.pixels(), m_shared.stride(), r.width(), r.height());
    return image;
}

std::unique_ptr<ScreenFrame> XcbScreenCapture::lendShared(const QRect& r)
{
    std::unique_lock lock(m_grabMutex);
    waitForSharedPicture(lock);
    if (!m_shared.read(m_x.root(), r)) {
        return nullptr;
    }
    return lendRead(r);
}

// Expects m_grabMutex held, no picture lent and the segment already filled with r. Null means
// there was no memory; the flag is then still clear, so the segment stays available to others.
std::unique_ptr<ScreenFrame> XcbScreenCapture::lendRead(const QRect& r)
{
    // The picture the frame's image is copied into is had now: once the frame's colours are
    // used, its image cannot fail for want of memory.
    QImage picture = m_pictures.image(r.size(), QImage::Format_RGB32);
    if (picture.isNull()) {
        return nullptr;
    }
    m_sharedLent = true;
    // The callback keeps a pointer to this object, so the frame has to be given back before the
    // object goes. It also locks m_grabMutex and so must not run on a thread that holds it.
    return std::make_unique<ScreenFrame>(m_shared.pixels(), m_shared.stride(), std::move(picture), [this] {
        {
            std::lock_guard returned(m_grabMutex);
            m_sharedLent = false;
        }
        // Notified after the mutex is released, so a woken thread can take it at once. All waiters
        // wake, and each checks the flag again, as the first may have lent the segment anew.
        m_sharedReturned.notify_all();
    });
}

// Reads the area through the socket, one request and one wait per band. The screen may change
// between bands, so a tall picture can mix two moments. Throws instead of returning a null image.
QImage XcbScreenCapture::grabPlain(const QRect& r)
{
    QImage image = m_pictures.image(r.size(), QImage::Format_RGB32);
    if (image.isNull()) {
        throw captureError(kGrabFailed, QStringLiteral("Not enough memory for the screen picture"));
    }
    const size_t row = size_t(r.width()) * 4;
    // Bands keep each reply well below the server's request limits.
    const int band = std::max(1, int((4u << 20) / std::max<size_t>(row, 1)));
    for (int top = 0; top < r.height(); top += band) {
        const int rows = std::min(band, r.height() - top);
        Reply<xcb_get_image_reply_t> reply(
            xcb_get_image_reply(m_x.get(),
                                xcb_get_image(m_x.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, m_x.root(), int16_t(r.x()),
                                              int16_t(r.y() + top), uint16_t(r.width()), uint16_t(rows), ~0u),
                                nullptr));
        // The copy below assumes 4 bytes per pixel and rows without padding. Other depths are
        // refused, and so is a reply with too few bytes, which the copy would otherwise read past.
        if (!reply || (reply->depth != 24 && reply->depth != 32)
            || size_t(xcb_get_image_data_length(reply.get())) < row * size_t(rows)) {
            throw captureError(kGrabFailed, QStringLiteral("The X server refused the screen picture"));
        }
        const uint8_t* data = xcb_get_image_data(reply.get());
        copyOpaquePixels(image.scanLine(top), image.bytesPerLine(), data, qsizetype(row), r.width(), rows);
    }
    return image;
}

} // namespace vq::platform
