#include "platform/X11WindowTitles.h"

#include "platform/XcbConnection.h"
#include "platform/XcbAtoms.h"

#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

namespace vq::platform {

void X11WindowTitles::publish(QWindow& window, const QString& title)
{
    xcb_connection_t* c = qtXcbConnection();
    if (!c || !window.handle()) {
        return;
    }
    static const xcb_atom_t utf8 = internAtom(c, "UTF8_STRING");
    if (utf8 == XCB_ATOM_NONE) {
        return;
    }
    // The text exactly as _NET_WM_NAME holds it (Qt adds nothing to a top-level window's title
    // when no file path is set).
    const QByteArray bytes = title.toUtf8();
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(window.winId()), XCB_ATOM_WM_NAME, utf8, 8,
                        quint32(bytes.size()), bytes.constData());
    xcb_flush(c);
}

template <>
std::shared_ptr<WindowTitles> makeDefaultService<WindowTitles>()
{
    if (useFakes()) {
        return std::make_shared<FakeWindowTitles>();
    }
    return std::make_shared<X11WindowTitles>();
}

} // namespace vq::platform
