#pragma once

#include "platform/Services.h"

#include <QImage>

namespace vq::platform {

// A window's own pixels, as a compositing manager keeps them off the screen: the whole window
// (frame included) even where other windows cover it.
class WindowPixmaps {
public:
    virtual ~WindowPixmaps() = default;

    // Whether pixels can be read now (a compositing manager runs and the server offers it).
    virtual bool canReadWindows() = 0;
    // The pixels of the top-level window holding windowID, premultiplied ARGB, also where other
    // windows cover it; null when they cannot be had (the window is gone or does not paint what was
    // covered in time) or when, without a compositor, nothing covers it and the picture of the
    // screen shows it whole. Any thread.
    virtual QImage windowImage(quint32 windowID) = 0;
};

template <>
std::shared_ptr<WindowPixmaps> makeDefaultService<WindowPixmaps>();

} // namespace vq::platform
