#pragma once

#include <QImage>
#include <QList>
#include <QRectF>

#include <cstdint>

namespace vq::bench {

// A synthetic screenshot of a desktop: a wallpaper, a menu bar, a dock and overlapping
// windows with title bars, toolbars and buttons, sidebars with item rows, fields, text-like
// rows and pictures. The same seed always draws the same screen.
struct InterfaceScreen {
    QImage image;
    QList<QRectF> windows; // frames, front to back
};

InterfaceScreen makeInterfaceScreen(int width, int height, std::uint32_t seed = 2026);

} // namespace vq::bench
