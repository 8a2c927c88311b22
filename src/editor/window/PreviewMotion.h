#pragma once

#include <QImage>
#include <QRectF>

#include <functional>
#include <optional>

class QWidget;

namespace vq::editor {

class PreviewSurface;

// The open and close motions of a preview window: a picture of the window grows out of the
// place it came from (or from 95 % of its own size) into its frame in 0.2 s, and shrinks back
// while fading in 0.18 s. The picture plays on a click-through panel of its own; the real
// window takes the keyboard at once. Without a compositor or with reduced motion there is no
// motion and no panel: the window simply appears or goes. One motion per window; a newer one,
// or a cancel, ends the older without running its end. Rectangles are Qt global coordinates.
// Main thread; paced by the program's clock.
namespace previewmotion {

// Whether motions play now (a compositor runs and motion is not reduced).
bool animates();

// Shows window with the opening motion from source.
void open(QWidget* window, std::optional<QRectF> source);
// Hides window with the closing motion into target; finished runs at the end (at once when
// there is no motion). picture draws the window for a content other than a preview surface.
void close(QWidget* window, std::optional<QRectF> target, std::function<void()> finished,
           const std::function<QImage()>& picture = {});
// Ends a running motion of the window at once, without its end step; the window is opaque.
void cancel(QWidget* window);
bool isRunning(const QWidget* window);
// How many motion panels exist (tests).
int panelCount();

// The picture of a surface: its background, the image from the motion cache where the
// viewport shows it, the zoom row, its hint and the toolbar; nothing for another widget.
QImage snapshot(QWidget* content);

// The snapshot's frame at progress t (0...1, eased) between from and to.
QRectF interpolate(const QRectF& from, const QRectF& to, double t);

} // namespace previewmotion

} // namespace vq::editor
