#pragma once

#include <QImage>

namespace vq::bench {

// Screen-sized pictures made the same way on every run, for timing image encoders.

// An application window: flat panels, borders, a toolbar gradient, icons and many lines of
// anti-aliased text. Needs a QGuiApplication (it draws text).
QImage interfaceScreen(int width, int height);

// A photograph-like picture: broad smooth gradients, soft blobs of colour and sensor noise.
QImage photoScreen(int width, int height);

// A busy picture: ImageMagick's plasma fractal with a fixed seed, the same on every run (null
// when `convert` is missing or fails).
QImage busyScreen(int width, int height);

// One of the pictures above by name: "busy", "page" (the interface, rendered text and shapes),
// "photo"; anything else is null (a plain desktop).
QImage screenByName(const QString& name, int width, int height);

} // namespace vq::bench
