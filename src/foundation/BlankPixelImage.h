#pragma once

#include <QImage>

namespace vq::foundation {

// One shared 1x1 premultiplied RGBA image with nothing drawn into it. Views and layers take it in
// place of large images to let their memory go. A null image only when even that could not be
// allocated (then the next call tries again).
QImage blankPixelImage();

} // namespace vq::foundation
