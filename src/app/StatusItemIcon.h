#pragma once

#include <QImage>

namespace vq {

// The tray icon at the given pixel size: the status logo in black for light panels or white for
// dark ones, with the accent dot in its top right corner while an update is available.
QImage statusItemIcon(int size, bool darkPanel, bool badge);

} // namespace vq
