#pragma once

#include "inspection/BoxCandidates.h"
#include "inspection/MagneticSnap.h"
#include "inspection/PixelBox.h"
#include "inspection/PixelGrid.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <cstdint>
#include <memory>
#include <optional>

namespace vq::inspection {

// Finds boxes (buttons, fields, panels: rectangles of uniform background) and strong straight
// edges in a frozen screen image, and pulls pointers and selection edges onto nearby lines.
//
// It keeps its own RGBA copy of the image at one pixel per point, each side cut to 4096 pixels,
// so that every question reads bytes directly. All points are in the overlay's view coordinates:
// origin top-left, y growing downward, bounds (0, 0, logicalSize). Pixels are top-left too.
// Not thread-safe: one owner calls it on one thread. It can be moved but not copied, so there is
// one copy of the pixels, and releasing them gives the memory back whoever else refers to the
// detector (share it by pointer).
class RulerBoxDetector {
public:
    static constexpr int kMinSide = 8;
    static constexpr int kMaxSide = 4096;

    // A detector over a copy of image drawn at logicalSize (points). Nothing when a rounded side
    // of the size is under 8, the size is not finite, the image is null, or the copy cannot be had.
    static std::optional<RulerBoxDetector> create(const QImage& image, QSizeF logicalSize);

    RulerBoxDetector(RulerBoxDetector&&) noexcept = default;
    RulerBoxDetector& operator=(RulerBoxDetector&&) noexcept = default;
    RulerBoxDetector(const RulerBoxDetector&) = delete;
    RulerBoxDetector& operator=(const RulerBoxDetector&) = delete;

    int width() const { return m_width; }
    int height() const { return m_height; }
    QSizeF logicalSize() const { return m_logicalSize; }
    // Premultiplied RGBA8888, width x height, packed rows; null once released. (A QImage copied
    // from it would keep the bytes alive past the release: read it, don't keep it.)
    const QImage& pixels() const { return m_pixels; }
    // Gives the copy's memory back at once. Box detection and image edges then answer nothing;
    // snapping to screen and window edges still works.
    void releasePixels();

    // The box around point inside searchRect (the whole area when absent): whole points, at least
    // 16 x 14, or nothing.
    std::optional<QRectF> detect(QPointF point, std::optional<QRectF> searchRect = std::nullopt) const;

    // Pixel edge tests. A horizontal edge at row y lies between rows y - 1 and y; a vertical edge
    // at column x between columns x - 1 and x. outsideBefore: the box's outside lies above / left.
    bool isHorizontalEdge(int x, int y, bool outsideBefore) const;
    bool isVerticalEdge(int x, int y, bool outsideBefore) const;
    // The share (0 ... 1) of 24 samples along start + inset ... end - inset that find the edge
    // within one line either way.
    double horizontalEdgeScore(int row, bool outsideBefore, int start, int inset, int end) const;
    double verticalEdgeScore(int column, bool outsideBefore, int start, int inset, int end) const;

    // Grows a box of the seed pixel's colour along the seed row and column. Limits are inclusive
    // pixel coordinates; nothing when they do not hold the seed inside the copy.
    std::optional<PixelBox> quickScanBox(int seedX, int seedY, int minX, int maxX, int minY, int maxY) const;
    // The slow path: long straight edges on every side of the seed, combined and scored as boxes.
    std::optional<PixelBox> searchBoxCandidates(int seedX, int seedY, int minX, int maxX, int minY, int maxY) const;
    // Walks along a row (columns) or a column (rows) in steps of 2 px from start toward limit,
    // giving up after 9 misses in a row. direction is -1 or +1.
    EdgeTrace traceHorizontalEdge(int direction, int limit, int start, int row, bool outsideBefore) const;
    EdgeTrace traceVerticalEdge(int direction, int limit, int start, int column, bool outsideBefore) const;

    // Magnetic snapping. Screen edges first, then candidate rectangles in list order, and only
    // when none is within threshold, strong image edges.
    PointSnap snapPoint(const QList<QRectF>& candidateRects, std::optional<QRectF> screenRect, QPointF point,
                        double threshold) const;
    std::optional<double> snapVerticalEdge(const QList<QRectF>& candidateRects, std::optional<QRectF> screenRect,
                                           double x, double y0, double y1, double threshold) const;
    std::optional<double> snapHorizontalEdge(const QList<QRectF>& candidateRects, std::optional<QRectF> screenRect,
                                             double y, double x0, double x1, double threshold) const;
    RectSnap snapMovingRect(const QList<QRectF>& candidateRects, QRectF rect, QRectF bounds, double threshold) const;
    // The nearest strong straight image edge through the neighbourhood of (x, y) within radius
    // points, in whole points: an x when vertical, a y otherwise.
    std::optional<double> findContentEdge(bool vertical, int radius, double x, double y) const;

private:
    RulerBoxDetector(QImage pixels, QSizeF logicalSize);

    double scaleX() const { return m_width / m_logicalSize.width(); }
    double scaleY() const { return m_height / m_logicalSize.height(); }
    // Taken afresh by every operation, so a released, copied or moved detector never reads
    // bytes it does not hold.
    PixelGrid grid() const { return {m_pixels.constBits(), m_width, m_height, m_edges.get()}; }
    bool holdsSeed(int seedX, int seedY, int minX, int maxX, int minY, int maxY) const;
    bool acceptsQuickBox(const PixelBox& box, int minX, int maxX, int minY, int maxY) const;
    std::optional<double> nearestLine(bool vertical, const QList<QRectF>& candidateRects,
                                      std::optional<QRectF> screenRect, double c, double lo, double hi,
                                      double threshold) const;

    int m_width = 0;
    int m_height = 0;
    QSizeF m_logicalSize;
    QImage m_pixels;
    // Edge answers over m_pixels, kept from one question to the next (they never change).
    std::unique_ptr<EdgeCache> m_edges = std::make_unique<EdgeCache>();
};

} // namespace vq::inspection
