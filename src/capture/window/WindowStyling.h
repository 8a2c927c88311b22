#pragma once

#include <QImage>
#include <QRectF>
#include <QSize>

namespace vq::capture {

// The look of a captured window: rounded corners and, optionally, a soft two-layer drop shadow
// on a transparent canvas. Sizes are in pixels of the image; scale is the display's backing scale.
struct WindowStyleMetrics {
    double cornerRadius = 0;
    int margin = 0; // shadow margin on every side
    int lift = 0; // the window sits this many pixels above the canvas centre
    double shadowInset = 0; // the shadow's shape is the window's, inset by this
    double shadowRadius = 0;
    QSize canvasSize; // image plus the margins
    bool shadowFits = false; // the canvas stays within 100,000,000 pixels
    QRectF imageRect; // where the window lands on the canvas (y down)
};

WindowStyleMetrics windowStyleMetrics(QSize imageSize, double scale);

// The window image with its corners cut to the window shape (maskCorners) and a shadow
// (withShadow). A canvas too large for a shadow gives the image without one. Throws
// PirkError("图像处理失败") (or the bitmap factory's error) when the corners cannot be cut.
QImage stylizeWindowImage(const QImage& image, bool withShadow, bool maskCorners, double scale);

} // namespace vq::capture
