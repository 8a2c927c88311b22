#pragma once

#include <QImage>
#include <QRect>
#include <QRegion>
#include <QSize>

#include <vector>

class QPainter;

namespace vq::capture {

// The full-screen marquee's frames, written pixel by pixel into kept bands along the panel's
// edges: the glow beneath the ring, the ring's coverage and the rim above it are drawn once per
// size, and a frame looks the turned gradient's colours up for the ring's pixels alone. A frame
// equals the one FlashPanelWidget::paintContent draws, the wash's too. The frames come while a
// full-screen capture's PNG is encoded and while the next press is read: stroking the ring
// anew (thousands of antialiased gradient spans) had Qt share the spans out to its helper
// threads and wait for them, which took the cores the encoder needed and kept the main thread
// from the key.
class MarqueeLayers {
public:
    // Writes the frame's pixels within region onto a painter of one pixel per point with no
    // transform. under: what the surface shows beneath the marquee (clear, or opaque black for a
    // panel without a compositor); the pixels are written over it, not blended with the surface.
    void paint(QPainter& painter, const QRegion& region, const QSize& size, double elapsed, bool animated,
               QRgb under = 0);
    void prepare(const QSize& size);
    // The part of the panel whose pixels change while the ring turns, once the wash is gone.
    const QRegion& turningRegion() const { return m_turning; }

private:
    struct Band {
        QRect rect;
        std::size_t offset = 0; // of its first pixel in the kept rows
    };
    struct RingPixel {
        quint32 index; // in the kept rows
        quint32 coverage; // the ring's stroke's, 1...255
        double position; // the angle of the pixel's centre about the panel's centre, as Qt measures it
        quint32 rim; // the rim's pixel above the ring
        quint32 under; // what the ring covers in the frame written last: the glow over the wash
    };

    void drawBands();
    void writeFrame(int wash, QRgb under, double angle);
    void turnRing(double angle);
    void writeRing();
    QImage bandImage(const Band& band, QImage::Format format) const;

    QSize m_size;
    std::vector<Band> m_bands;
    std::vector<quint32> m_glow; // every band's, one after the other
    std::vector<quint32> m_rim;
    std::vector<QImage> m_glowImages; // a band's rows of m_glow, m_rim
    std::vector<QImage> m_rimImages;
    std::vector<quint32> m_pixels; // the frame written last
    std::vector<RingPixel> m_ring;
    std::vector<quint32> m_colors; // the gradient's table, as Qt's raster engine looks it up
    QRegion m_band;
    QRegion m_turning;
    // What m_pixels show.
    bool m_written = false;
    int m_wash = 0;
    QRgb m_under = 0;
    double m_angle = 0;
};

} // namespace vq::capture
