#pragma once

#include "platform/XcbConnection.h"

#include <QRect>

#include <xcb/xcb.h>

namespace vq::platform {

// A window of one colour, painted by the server before this returns. Override-redirect: no
// window manager moves it.
xcb_window_t showFilled(XcbConnection& x, const QRect& frame, quint32 pixel);

} // namespace vq::platform
