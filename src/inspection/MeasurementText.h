#pragma once

#include <QString>

class QCursor;

namespace vq::inspection {

// Texts of a measurement in pixels (points times the backing scale on the screen, image pixels in
// the editor). Width and height are written rounded half away from zero, the distance with one
// decimal. Values that are not finite are written as 0.

// "宽 W px · 高 H px · 距离 D px": the screen ruler's read-out.
QString measurementSummaryText(double width, double height, double distance);
// The three lines copied to the clipboard ("宽度: W px", "高度: H px", "距离: D px").
QString measurementClipboardText(double width, double height, double distance);
// The label drawn beside a ruler, from fixed pieces (no translation): the size, its points at a
// scale above 1.01, and the distance for an unprefixed box; a line (a side rounding to 0) shows
// its length only. prefix names what is measured, or is empty.
QString measurementLabelText(const QString& prefix, double scale, double width, double height, double distance);

// What a finished screen measurement copies: "W × H px" for a box, else the longer side (or,
// under a pixel, the distance with one decimal) followed by " px". box tells the two apart.
struct ScreenRulerCopy {
    QString text;
    bool box = false;
};
ScreenRulerCopy screenRulerCopyText(double width, double height, double distance);

// Rounds half away from zero to a whole number; 0 for a value that is not finite or too large.
long long roundedPixels(double value);

// The crosshair shown while measuring on the frozen screen (made once, hot spot in its centre).
const QCursor& measurementCrosshairCursor();

} // namespace vq::inspection
