#pragma once

#include "recording/ui/RecordingFrameStyle.h"

#include <QImage>
#include <QRect>
#include <QRegion>
#include <QSize>

#include <vector>

class QPainter;

namespace vq::recording {

// The border's pixels, kept from one turn step to the next. The dark line and the ring's coverage
// stay the same while the ring's colours turn, so they are drawn once per style, size and pixel
// ratio; a step writes the turned gradient's colours into the ring's pixels alone, and the view
// copies the bands along the edges. Stroking the ring at every step (the dark line, then the
// gradient, each thousands of antialiased spans) had Qt share the spans out to its helper threads
// and wait for them, which cost the main thread many times what the drawing did.
class RecordingFrameRaster {
public:
    // margin: how far in from its edges the view may draw, in points (the band around a recorded
    // area), or 0 for anywhere.
    RecordingFrameRaster(const RecordingFrameStyle& style, QSize viewSize, double pixelRatio, double margin);
    // The bands' images share one buffer.
    RecordingFrameRaster(const RecordingFrameRaster&) = delete;
    RecordingFrameRaster& operator=(const RecordingFrameRaster&) = delete;

    double pixelRatio() const { return m_ratio; }
    QSize viewSize() const { return m_viewSize; }
    // The gradient's turn, in degrees as RecordingFrameView::setAngle takes them.
    void turnTo(double degrees);
    // The part of the view that holds the border, in points: what a turn step repaints.
    const QRegion& region() const { return m_region; }
    // Copies the border's pixels within region (points) onto a painter of the view whose surface
    // is clear there, as a translucent window's backing store is when a paint event comes.
    void paint(QPainter& painter, const QRegion& region) const;
    // How many pixels a turn step rewrites.
    std::size_t ringPixelCount() const { return m_inner.size() + m_edge.size(); }

private:
    struct Band {
        QRect rect; // in device pixels of the view
        QImage image; // over its part of m_pixels
    };
    struct RingPixel {
        quint32 index; // in m_pixels
        quint32 under; // the dark line's pixel beneath the ring, or with m_oneAlpha what shows of it
        qint32 position; // the gradient's table entry at the pixel's centre while unturned, 16.16
        quint32 coverage; // the ring's stroke's, 0...255
    };

    void drawBands(const RecordingFrameStyle& style, double margin);
    void fillGradientTable(double opacity);

    double m_ratio;
    QSize m_viewSize;
    std::vector<quint32> m_pixels; // every band's, one after the other
    std::vector<Band> m_bands;
    // Apart, so a step's loops do not branch on the coverage pixel by pixel.
    std::vector<RingPixel> m_inner; // wholly covered by the ring
    std::vector<RingPixel> m_edge; // partly covered
    std::vector<quint32> m_colors; // the gradient's colours, premultiplied, the ring's opacity applied
    bool m_oneAlpha = false; // all the colours are as opaque: what shows of the line stays put
    QRegion m_region;
    double m_degrees = 0;
    bool m_turned = false;
};

} // namespace vq::recording
