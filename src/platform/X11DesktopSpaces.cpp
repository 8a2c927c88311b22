#include "platform/X11DesktopSpaces.h"

#include "platform/PlatformLog.h"
#include "platform/XcbAtoms.h"
#include "platform/XcbConnection.h"

namespace vq::platform {

X11DesktopSpaces::X11DesktopSpaces()
{
    m_x = XcbConnection::forXcbPlatform();
    if (!m_x) {
        return;
    }
    xcb_connection_t* c = m_x->get();
    m_currentDesktop = internAtom(c, "_NET_CURRENT_DESKTOP");
    if (m_currentDesktop == XCB_ATOM_NONE) {
        return;
    }
    // The mask is this connection's own: Qt's interest in the root window is left as it is.
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, m_x->root(), XCB_CW_EVENT_MASK, &mask);
    m_desktop = currentDesktop();
    m_x->watch(this, [this] { readEvents(); });
    qCDebug(lcPlatform) << "workspace" << (m_desktop ? qint64(*m_desktop) : -1);
}

X11DesktopSpaces::~X11DesktopSpaces() = default;

std::optional<quint32> X11DesktopSpaces::currentDesktop() const
{
    xcb_connection_t* c = m_x->get();
    XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, m_x->root(), m_currentDesktop, XCB_ATOM_CARDINAL, 0, 1), nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4) {
        return std::nullopt;
    }
    return *static_cast<const quint32*>(xcb_get_property_value(reply.get()));
}

void X11DesktopSpaces::readEvents()
{
    bool touched = false;
    for (const XcbEvent& event : m_x->takeEvents()) {
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) {
            continue;
        }
        const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
        touched = touched || (notify->window == m_x->root() && notify->atom == m_currentDesktop);
    }
    if (!touched) {
        return;
    }
    // A window manager rewrites the property with the same number at times (a window moved to
    // another workspace, a restart): only a different number is a switch.
    const std::optional<quint32> desktop = currentDesktop();
    if (!desktop || desktop == m_desktop) {
        return;
    }
    const bool known = m_desktop.has_value();
    m_desktop = desktop;
    qCInfo(lcPlatform) << "workspace switched to" << *desktop;
    if (known) {
        Q_EMIT activeSpaceChanged();
    }
}

template <>
std::shared_ptr<DesktopSpaces> makeDefaultService<DesktopSpaces>()
{
    if (useFakes()) {
        return std::make_shared<FakeDesktopSpaces>();
    }
    return std::make_shared<X11DesktopSpaces>();
}

} // namespace vq::platform
