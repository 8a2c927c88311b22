/*
 * Tells whether a compositing manager runs by asking who owns its X selection, and announces each
 * change it reads. The constructor looks the owner up once, then subscribes to XFixes owner
 * events. readEvents() turns those into the atomic flag behind running() and the changed() signal.
 * When a step of the setup fails, the flag keeps the value it had by then and no events are
 * watched.
 */
#include "platform/X11Compositing.h"

#include "platform/PlatformLog.h"
#include "platform/Services.h"
#include "platform/WindowCompositing.h"
#include "platform/XcbAtoms.h"
#include "platform/XcbConnection.h"

#include <QGuiApplication>
#include <QThread>

#include <xcb/xfixes.h>

namespace vq::platform {

X11Compositing::X11Compositing()
{
    // Only where the program's windows live on X; offscreen windows have nothing behind them.
    m_x = XcbConnection::forXcbPlatform();
    if (!m_x) {
        return;
    }
    xcb_connection_t* c = m_x->get();
    m_selection = internAtom(c, compositingSelectionName());
    if (m_selection == XCB_ATOM_NONE) {
        return;
    }
    m_running = selectionOwner(c, m_selection) != XCB_WINDOW_NONE;

    const xcb_query_extension_reply_t* fixes = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (!fixes || !fixes->present) {
        qCWarning(lcPlatform) << "no XFixes: a compositor that starts or stops later goes unnoticed";
        return;
    }
    // XFixes expects a client to state its version before its other requests; the selection
    // request below would fail without it.
    XcbReply<xcb_xfixes_query_version_reply_t> version(
        xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr));
    if (!version) {
        qCWarning(lcPlatform) << "XFixes did not answer: a compositor that starts or stops later goes unnoticed";
        return;
    }
    m_selectionNotify = static_cast<uint8_t>(fixes->first_event + XCB_XFIXES_SELECTION_NOTIFY);
    // A compositor that crashes never gives the selection up itself, so the loss of its window or
    // connection is asked for too.
    xcb_xfixes_select_selection_input(c, m_x->root(), m_selection,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER
                                          | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY
                                          | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    xcb_flush(c);
    // Made on first use, which can be a worker reading window pixels: the events are read and
    // the changes announced on the main thread all the same.
    if (QThread::currentThread() == qApp->thread()) {
        m_x->watch(this, [this] { readEvents(); });
    } else {
        // An object can only be moved by the thread it lives in, here the one constructing it.
        moveToThread(qApp->thread());
        QMetaObject::invokeMethod(
            this, [this] { m_x->watch(this, [this] { readEvents(); }); }, Qt::QueuedConnection);
    }
    qCInfo(lcPlatform) << "compositor" << (m_running ? "running" : "not running");
}

X11Compositing::~X11Compositing() = default;

void X11Compositing::readEvents()
{
    // Only the last owner in a batch counts: a compositor replaced by another within it stays
    // "running" and nothing is announced.
    bool running = m_running.load();
    for (const XcbEvent& event : m_x->takeEvents()) {
        if ((event->response_type & 0x7f) != m_selectionNotify) {
            continue;
        }
        const auto* notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event.get());
        if (notify->selection == m_selection) {
            running = notify->owner != XCB_WINDOW_NONE;
        }
    }
    if (running != m_running) {
        // Stored before the signal, so a slot that asks running() gets the new state.
        m_running = running;
        qCInfo(lcPlatform) << "compositor" << (m_running ? "started" : "stopped");
        Q_EMIT changed();
    }
}

template <>
std::shared_ptr<Compositing> makeDefaultService<Compositing>()
{
    if (useFakes()) {
        return std::make_shared<FakeCompositing>();
    }
    return std::make_shared<X11Compositing>();
}

} // namespace vq::platform
