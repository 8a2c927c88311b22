/*
 * Reports where the pointer is and which window lies under it, tells observers about pointer
 * activity, counts changes of the drag selection's owner and shapes the input area of windows.
 * Events travel from the connection's notifier to readEvents(), which counts selection changes and
 * passes motion and button presses to the handlers in a shared map. The first handler turns the
 * raw events on and the removal of the last one turns them off. FakePointer's observers are
 * implemented here too, as they use the same map and removal object.
 */
#include "platform/XcbPointer.h"

#include "platform/FakePointer.h"
#include "platform/GlobalCoordinates.h"
#include "platform/PlatformLog.h"
#include "platform/XcbAtoms.h"
#include "platform/XcbConnection.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <xcb/shape.h>
#include <xcb/xfixes.h>
#include <xcb/xinput.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vq::platform {

template <>
std::shared_ptr<Pointer> makeDefaultService<Pointer>()
{
    if (useFakes()) {
        return std::make_shared<FakePointer>();
    }
    return std::make_shared<XcbPointer>();
}

namespace {

// Shape requests go out on the connection that made the window, so the server sees them after
// the window's creation and each of its resizes, in order. Without it, on our own.
xcb_connection_t* windowConnection(xcb_connection_t* fallback)
{
    if (auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr) {
        if (xcb_connection_t* connection = x11->connection()) {
            return connection;
        }
    }
    return fallback;
}

using Handlers = std::map<int, std::function<void()>>;

// Ends an observation when destroyed. It holds the map weakly, so it may outlive the pointer: the
// lock then fails and m_onEmpty, which for XcbPointer captures a plain this, is not called.
class Removal final : public Pointer::Observation {
public:
    Removal(std::weak_ptr<Handlers> handlers, int key, std::function<void(bool)> onEmpty)
        : m_handlers(std::move(handlers)), m_key(key), m_onEmpty(std::move(onEmpty))
    {
    }
    ~Removal() override
    {
        if (auto handlers = m_handlers.lock()) {
            handlers->erase(m_key);
            if (handlers->empty() && m_onEmpty) {
                m_onEmpty(false);
            }
        }
    }

private:
    std::weak_ptr<Handlers> m_handlers;
    int m_key;
    std::function<void(bool)> m_onEmpty;
};

// Every handler once; one may remove itself or another while this runs.
void callAll(const std::shared_ptr<Handlers>& handlers)
{
    // The keys are copied first, since a handler that erases entries would invalidate an iterator
    // over the map. A handler added during the run waits for the next one.
    std::vector<int> keys;
    for (const auto& [key, handler] : *handlers) {
        keys.push_back(key);
    }
    for (int key : keys) {
        const auto it = handlers->find(key);
        if (it != handlers->end()) {
            // Called through a copy, so a handler that ends its own observation does not destroy
            // the function that is still running.
            auto handler = it->second;
            handler();
        }
    }
}

// X reports device pixels; Qt keeps each screen's top-left in device pixels and scales from there.
QPointF qtPointFromDevice(QPointF p)
{
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect g = screen->geometry();
        const double dpr = screen->devicePixelRatio();
        // The reverse of a screen-relative scaling: a screen at x = 1920, 1280 wide with a ratio
        // of 2, covers device pixels 1920 to 4480, and device x = 2120 becomes 1920 + 200 / 2 =
        // 2020.
        const QRectF device(g.topLeft(), QSizeF(g.size()) * dpr);
        if (device.contains(p)) {
            return QPointF(g.topLeft()) + (p - QPointF(g.topLeft())) / dpr;
        }
    }
    return p;
}

} // namespace

std::unique_ptr<Pointer::Observation> FakePointer::observeActivity(std::function<void()> handler)
{
    if (!observable) {
        return nullptr;
    }
    const int key = m_nextHandler++;
    m_handlers->emplace(key, std::move(handler));
    if (movesWhileObserving) {
        // The value is cleared before moveTo() runs, so one observation uses it up and the next
        // does not move the pointer again.
        moveTo(*std::exchange(movesWhileObserving, std::nullopt));
    }
    // No callback for the last removal: the fake has no event selection to turn off.
    return std::make_unique<Removal>(m_handlers, key, nullptr);
}

void FakePointer::activity()
{
    callAll(m_handlers);
}

XcbPointer::XcbPointer() : m_handlers(std::make_shared<Handlers>())
{
    auto x = std::make_unique<XcbConnection>();
    if (!x->isConnected()) {
        return;
    }
    // Kept even if all the extensions below are missing, because state() needs only the core
    // protocol.
    m_x = std::move(x);
    const xcb_query_extension_reply_t* shape = xcb_get_extension_data(m_x->get(), &xcb_shape_id);
    m_hasShape = shape && shape->present;
    const xcb_query_extension_reply_t* input = xcb_get_extension_data(m_x->get(), &xcb_input_id);
    XcbReply<xcb_input_xi_query_version_reply_t> version;
    if (input && input->present) {
        version.reset(
            xcb_input_xi_query_version_reply(m_x->get(), xcb_input_xi_query_version(m_x->get(), 2, 2), nullptr));
    }
    if (version && version->major_version >= 2) {
        m_xinputOpcode = input->major_opcode;
    } else {
        qCInfo(lcPlatform) << "no XInput 2 on this X server: pointer motion elsewhere is not observed";
    }
    xcb_connection_t* c = m_x->get();
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(c, &xcb_xfixes_id);
    XcbReply<xcb_xfixes_query_version_reply_t> fixes;
    if (xfixes && xfixes->present) {
        // XFixes expects a client to announce its version before it makes other requests, so this
        // comes before the selection is watched.
        fixes.reset(xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 1, 0), nullptr));
    }
    if (fixes) {
        m_xfixesFirstEvent = xfixes->first_event;
        // The atom is created if need be, so the watch also works when no program has dragged
        // anything yet. A drag source takes this selection when its drag begins.
        xcb_xfixes_select_selection_input(c, m_x->root(), internAtom(c, "XdndSelection"),
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER);
        xcb_flush(c);
    } else {
        qCInfo(lcPlatform) << "no XFixes on this X server: drags from other programs are not noticed";
    }
    m_activeWindowAtom = internAtom(c, "_NET_ACTIVE_WINDOW");
    m_stateAtom = internAtom(c, "_NET_WM_STATE");
    m_fullScreenAtom = internAtom(c, "_NET_WM_STATE_FULLSCREEN");
    // A negative m_xfixesFirstEvent stands for no XFixes, and an opcode of 0 for no XInput 2. With
    // neither there are no events to wait for.
    if (m_xinputOpcode != 0 || m_xfixesFirstEvent >= 0) {
        m_x->watch(nullptr, [this] { readEvents(); });
    }
}

XcbPointer::~XcbPointer() = default;

Pointer::State XcbPointer::state()
{
    State state;
    if (!m_x) {
        return state;
    }
    XcbReply<xcb_query_pointer_reply_t> reply(
        xcb_query_pointer_reply(m_x->get(), xcb_query_pointer(m_x->get(), m_x->root()), nullptr));
    if (!reply) {
        return state;
    }
    const QPointF qt = qtPointFromDevice(QPointF(reply->root_x, reply->root_y));
    state.location = GlobalCoordinates::current().pointFromQt(qt);
    // Buttons 4 and 5 are wheel steps and are left out, so turning the wheel does not count as a
    // button held down.
    const uint16_t buttons = XCB_KEY_BUT_MASK_BUTTON_1 | XCB_KEY_BUT_MASK_BUTTON_2 | XCB_KEY_BUT_MASK_BUTTON_3;
    state.leftDown = (reply->mask & XCB_KEY_BUT_MASK_BUTTON_1) != 0;
    state.anyDown = (reply->mask & buttons) != 0;
    state.buttonsKnown = true;
    return state;
}

std::unique_ptr<Pointer::Observation> XcbPointer::observeActivity(std::function<void()> handler)
{
    if (!canObserveActivity()) {
        return nullptr;
    }
    // Must be asked before the handler is added; only the step from none to one changes the
    // selection on the server.
    const bool first = m_handlers->empty();
    const int key = m_nextHandler++;
    m_handlers->emplace(key, std::move(handler));
    if (first) {
        select(true);
    }
    return std::make_unique<Removal>(m_handlers, key, [this](bool on) { select(on); });
}

// Each call replaces this connection's earlier selection on the root window, so an empty mask
// stops the events. Other clients' selections are untouched.
void XcbPointer::select(bool on)
{
    if (!m_x || !m_xinputOpcode) {
        return;
    }
    const uint32_t mask = on ? uint32_t(XCB_INPUT_XI_EVENT_MASK_RAW_MOTION | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS
                                        | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE)
                             : 0u;
    // The request expects the mask words straight after the header in memory; the 1 in the header
    // says that one 32-bit word follows.
    struct {
        xcb_input_event_mask_t header;
        uint32_t mask;
    } request{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, mask};
    xcb_input_xi_select_events(m_x->get(), m_x->root(), 1, &request.header);
    xcb_flush(m_x->get());
}

void XcbPointer::readEvents(bool fromCaller)
{
    bool active = false;
    for (const XcbEvent& event : m_x->takeEvents()) {
        // The top bit only marks events sent by another client and is masked off before the type
        // is compared.
        const int type = event->response_type & 0x7f;
        if (m_xfixesFirstEvent >= 0 && type == m_xfixesFirstEvent + XCB_XFIXES_SELECTION_NOTIFY) {
            ++m_dragChanges;
            continue;
        }
        if (type != XCB_GE_GENERIC) {
            continue;
        }
        const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event.get());
        if (generic->extension == m_xinputOpcode
            && (generic->event_type == XCB_INPUT_RAW_MOTION || generic->event_type == XCB_INPUT_RAW_BUTTON_PRESS
                || generic->event_type == XCB_INPUT_RAW_BUTTON_RELEASE)) {
            // A whole batch, however many motions it holds, leads to one call of each handler.
            active = true;
        }
    }
    if (!active || m_handlers->empty()) {
        return;
    }
    if (!fromCaller) {
        callAll(m_handlers);
        return;
    }
    // Read on behalf of a caller: the observers hear of it once that caller has returned.
    std::weak_ptr<Handlers> handlers = m_handlers;
    // The events are already off the socket, so the notifier will not report them again; without
    // this queued call the observers would miss them. The weak pointer covers the case that the
    // pointer object is gone by then.
    QMetaObject::invokeMethod(
        qApp,
        [handlers] {
            if (const auto alive = handlers.lock()) {
                callAll(alive);
            }
        },
        Qt::QueuedConnection);
}

// Climbs from a window to the ancestor directly below the root. For a client window inside a
// frame, the first query finds the frame, the second finds the root as its parent, and the frame
// is returned. 0 means that a query failed or that eight levels were not enough.
std::uint32_t XcbPointer::topLevelOf(std::uint32_t window)
{
    xcb_connection_t* c = m_x->get();
    std::uint32_t current = window;
    // A few levels at most: the window, maybe a frame of the window manager, maybe its parent.
    for (int depth = 0; depth < 8; ++depth) {
        XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, current), nullptr));
        if (!tree) {
            return 0;
        }
        if (tree->parent == m_x->root() || tree->parent == XCB_WINDOW_NONE) {
            return current;
        }
        current = tree->parent;
    }
    return 0;
}

bool XcbPointer::isFrontmostUnderPointer(const QWindow* window)
{
    if (!m_x) {
        // Without a server nothing can be compared, and the window counts as being in front.
        return true;
    }
    if (!window || !window->handle()) {
        return false;
    }
    xcb_connection_t* c = m_x->get();
    // The server picks the root's child under the pointer front to back, skipping windows whose
    // input shape leaves that point out: what would take a click there.
    XcbReply<xcb_query_pointer_reply_t> reply(xcb_query_pointer_reply(c, xcb_query_pointer(c, m_x->root()), nullptr));
    if (!reply || !reply->same_screen || reply->child == XCB_WINDOW_NONE) {
        return false;
    }
    const auto ours = std::uint32_t(window->winId());
    // The remembered frame is checked against the child just reported, so a match saves the tree
    // queries. After re-parenting the old frame no longer matches and the lookup below runs again.
    if (m_topLevelFor == ours && m_topLevel == reply->child) {
        return true;
    }
    // The frame may have changed since last time (the window manager re-parents on every map).
    m_topLevelFor = ours;
    m_topLevel = topLevelOf(ours);
    // A failed lookup gives 0, which must not pass for a window.
    return m_topLevel != 0 && m_topLevel == reply->child;
}

// Counts owner changes of the selection, not finished drags, and stays where it is when XFixes is
// missing.
quint64 XcbPointer::dragChangeCount()
{
    if (m_x) {
        readEvents(true); // notices already on the socket count now, not at the next wake-up
    }
    return m_dragChanges;
}

bool XcbPointer::fullScreenInFront()
{
    if (!m_x || !m_activeWindowAtom) {
        return false;
    }
    xcb_connection_t* c = m_x->get();
    XcbReply<xcb_get_property_reply_t> active(xcb_get_property_reply(
        c, xcb_get_property(c, 0, m_x->root(), m_activeWindowAtom, XCB_ATOM_WINDOW, 0, 1), nullptr));
    // Type and length are checked before the value is read: a missing property also gives a reply,
    // but one with no type and no data.
    if (!active || active->type != XCB_ATOM_WINDOW || xcb_get_property_value_length(active.get()) < 4) {
        return false;
    }
    const xcb_window_t window = *static_cast<const xcb_window_t*>(xcb_get_property_value(active.get()));
    // A window manager may set the property to no window at all when nothing is active.
    if (window == XCB_NONE) {
        return false;
    }
    XcbReply<xcb_get_property_reply_t> state(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, m_stateAtom, XCB_ATOM_ATOM, 0, 64), nullptr));
    // The active window can close between the two queries; the second then fails and the answer is
    // false.
    if (!state || state->type != XCB_ATOM_ATOM) {
        return false;
    }
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(state.get()));
    const int count = xcb_get_property_value_length(state.get()) / int(sizeof(xcb_atom_t));
    return std::find(atoms, atoms + count, m_fullScreenAtom) != atoms + count;
}

void XcbPointer::setInputRegion(QWindow* window, const QList<QRect>& region)
{
    // The handle is required first because winId() would otherwise create the native window as a
    // side effect.
    if (!m_x || !m_hasShape || !window || !window->handle()) {
        return;
    }
    const double dpr = window->devicePixelRatio();
    std::vector<xcb_rectangle_t> rects;
    rects.reserve(size_t(region.size()));
    for (const QRect& r : region) {
        if (r.isEmpty()) {
            continue;
        }
        // Edges are rounded outward so that partly covered pixels still take input. With a ratio
        // of 1.5, a rectangle at x = 1 and 1 wide spans 1.5 to 3, which becomes x = 1 and width 2.
        const int x = int(std::floor(r.x() * dpr));
        const int y = int(std::floor(r.y() * dpr));
        const int w = int(std::ceil((r.x() + r.width()) * dpr)) - x;
        const int h = int(std::ceil((r.y() + r.height()) * dpr)) - y;
        rects.push_back({int16_t(x), int16_t(y), uint16_t(w), uint16_t(h)});
    }
    xcb_connection_t* connection = windowConnection(m_x->get());
    // If no rectangle is left, the input shape becomes empty and clicks pass through the whole
    // window, the opposite of clearInputRegion(). The rectangles may overlap and come in any
    // order, hence the unsorted flag.
    xcb_shape_rectangles(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED,
                         xcb_window_t(window->winId()), 0, 0, uint32_t(rects.size()), rects.data());
    xcb_flush(connection);
}

void XcbPointer::clearInputRegion(QWindow* window)
{
    if (!m_x || !m_hasShape || !window || !window->handle()) {
        return;
    }
    // Shaping with "none" gives the window its full rectangle back.
    xcb_connection_t* connection = windowConnection(m_x->get());
    xcb_shape_mask(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, xcb_window_t(window->winId()), 0, 0, XCB_NONE);
    xcb_flush(connection);
}

} // namespace vq::platform
