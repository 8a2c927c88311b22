#include "platform/X11Compositing.h"

#include "platform/PlatformLog.h"
#include "platform/Services.h"
#include "platform/WindowCompositing.h"
#include "platform/XcbConnection.h"

#include <QGuiApplication>

#include <xcb/xfixes.h>

namespace vq::platform {

X11Compositing::X11Compositing()
{
    // Only where the program's windows live on X; offscreen windows have nothing behind them.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        return;
    }
    m_x = std::make_unique<XcbConnection>();
    xcb_connection_t* c = m_x->get();
    if (!c) {
        return;
    }
    const QByteArray name = compositingSelectionName();
    XcbReply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(name.size()), name.constData()), nullptr));
    if (!atom) {
        return;
    }
    m_selection = atom->atom;
    XcbReply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, m_selection), nullptr));
    m_running = owner && owner->owner != XCB_WINDOW_NONE;

    const xcb_query_extension_reply_t* fixes = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (!fixes || !fixes->present) {
        qCWarning(lcPlatform) << "no XFixes: a compositor that starts or stops later goes unnoticed";
        return;
    }
    XcbReply<xcb_xfixes_query_version_reply_t> version(
        xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr));
    if (!version) {
        qCWarning(lcPlatform) << "XFixes did not answer: a compositor that starts or stops later goes unnoticed";
        return;
    }
    m_selectionNotify = static_cast<uint8_t>(fixes->first_event + XCB_XFIXES_SELECTION_NOTIFY);
    xcb_xfixes_select_selection_input(c, m_x->root(), m_selection,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER
                                          | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY
                                          | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    xcb_flush(c);
    m_x->watch(this, [this] { readEvents(); });
    qCInfo(lcPlatform) << "compositor" << (m_running ? "running" : "not running");
}

X11Compositing::~X11Compositing() = default;

void X11Compositing::readEvents()
{
    bool running = m_running;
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
