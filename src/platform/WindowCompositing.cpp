/*
 * Names the X selection that stands for the compositor of the current screen, and shapes the area
 * where a window takes input.
 */
#include "platform/WindowCompositing.h"

#include "platform/XcbConnection.h"
#include "platform/PlatformLog.h"
#include "platform/XcbReply.h"

#include <QGuiApplication>
#include <QVector>
#include <QWindow>

#include <xcb/shape.h>
#include <xcb/xcb.h>

namespace vq::platform {

QByteArray compositingSelectionName()
{
    int screen = 0;
    const QByteArray display = qgetenv("DISPLAY");
    // Only a dot after the last colon starts a screen number: ":0.1" gives 1, while "a.b:0" and an
    // unset variable keep 0.
    if (const int dot = display.lastIndexOf('.'); dot > display.lastIndexOf(':')) {
        screen = display.mid(dot + 1).toInt();
    }
    return "_NET_WM_CM_S" + QByteArray::number(screen);
}

void setWindowInputRegion(QWindow* window, const QRegion& region)
{
    xcb_connection_t* c = qtXcbConnection();
    if (!c || !window) {
        return;
    }
    // Qt's coordinates are scaled to the server's pixels: at a ratio of 2, x 10 becomes 20.
    const qreal scale = window->devicePixelRatio();
    QVector<xcb_rectangle_t> rects;
    for (const QRect& r : region) {
        rects.append({static_cast<int16_t>(r.x() * scale), static_cast<int16_t>(r.y() * scale),
                      static_cast<uint16_t>(r.width() * scale), static_cast<uint16_t>(r.height() * scale)});
    }
    // Replaces the earlier input shape; an empty region sends no rectangles, so the window then
    // takes no pointer input.
    xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED,
                         static_cast<xcb_window_t>(window->winId()), 0, 0, static_cast<uint32_t>(rects.size()),
                         rects.constData());
    xcb_flush(c);
}

} // namespace vq::platform
