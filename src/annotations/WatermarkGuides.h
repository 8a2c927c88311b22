#pragma once

#include "annotations/WatermarkTypes.h"

#include <QPainterPath>
#include <QRectF>
#include <QTransform>

#include <array>
#include <optional>

namespace vq::annotations {

// Where the watermark overlay measures its guides: the image's pixel size (0 x 0 without a
// canvas), image pixels mapped into the overlay's points, and the overlay's bounds.
struct WatermarkGuideSpace {
    QSizeF image;
    QTransform imageToOverlay;
    QRectF bounds;

    bool hasImage() const { return image.width() >= 1 && image.height() >= 1; }
    QRectF imageRect() const { return imageToOverlay.mapRect(QRectF(QPointF(0, 0), image)); }
    QRectF visibleImageRect() const { return imageRect().intersected(bounds); }
};

// What places the guides: the content and the corner margins.
struct WatermarkGuidePlacement {
    WatermarkContent content;
    double marginRatio = 0.04;
    double marginYRatio = 0.04;
};

// The five guided positions, in hit-test order.
inline constexpr std::array<annotations::WatermarkPosition, 5> watermarkGuidePositions{
    WatermarkPosition::topLeft, WatermarkPosition::topRight, WatermarkPosition::bottomLeft,
    WatermarkPosition::bottomRight, WatermarkPosition::center};

// The centre of a mark placed at position, image pixels.
QPointF watermarkGuideCentre(annotations::WatermarkPosition position, const WatermarkGuidePlacement& placement,
                             QSizeF image);
// The guides' diameter, points: grows with the shown image (26 at 340 points), 14...46, and
// no more than 0.62 x the distance between the top-left and centre guides; half points.
double watermarkGuideSize(const WatermarkGuideSpace& space, const WatermarkGuidePlacement& placement);
// The guide a point (image pixels) hits: the nearest (the earlier on a tie) within
// max(0.92 x D, 16) points; none without an image.
std::optional<annotations::WatermarkPosition> watermarkPositionAt(QPointF imagePoint, const WatermarkGuideSpace& space,
                                                                  const WatermarkGuidePlacement& placement);

// What the overlay shows besides the preview.
struct WatermarkOverlayFlags {
    bool active = false;
    bool enabled = true;
    bool showingMarginGuides = false;
    bool cleanPreview = false;
    bool spacePreview = false;
    std::optional<annotations::WatermarkMark> mark;
    std::optional<QPointF> hover; // image pixels
};

// One position guide as shown: its centre in the overlay, and how bright its ring and disc are.
struct WatermarkGuideLook {
    WatermarkPosition position;
    QPointF centre;
    double ringOpacity = 1;
    double discAlpha = 0.68;
    // No mark yet: the guide breathes (unless the desktop asks for reduced motion).
    bool breathing = false;
};

// A breathing guide's ring and disc opacity, seconds into its pulse: 0.65 to 1 and 0.48 to 0.72,
// 1.05 s one way, then back, for ever.
struct WatermarkGuideBreath {
    double ring = 1;
    double disc = 1;
};
WatermarkGuideBreath watermarkGuideBreath(double seconds);

// The guides shown: all five (placed on the image) while there is no mark; with a mark, the
// other four while the pointer hovers away from the mark, bright near the pointer.
QList<WatermarkGuideLook> watermarkGuideLooks(const WatermarkGuideSpace& space,
                                              const WatermarkGuidePlacement& placement,
                                              const WatermarkOverlayFlags& flags);

// The margin guides: the frame through the corner marks' outer corners (at least 8 x 8 points)
// and the hairline's opacity (brighter on a detent). None when they do not show.
struct WatermarkMarginGuides {
    QRectF frame;
    double outerRadius = 0;
    double innerRadius = 0;
    double hairlineOpacity = 0.44;
    QPainterPath veil; // the band between the image edge and the frame (even-odd)
    QPainterPath corners; // the four corner strokes
};
std::optional<WatermarkMarginGuides> watermarkMarginGuides(const WatermarkGuideSpace& space,
                                                           const WatermarkGuidePlacement& placement,
                                                           const WatermarkOverlayFlags& flags);

// The swipe hint ("a smear tiles"): the trail around the centre guide, its scale and the pill.
struct WatermarkSwipeHint {
    QPainterPath trail;
    double scale = 1;
    QRectF pill;
};
std::optional<WatermarkSwipeHint> watermarkSwipeHint(const WatermarkGuideSpace& space,
                                                     const WatermarkGuidePlacement& placement,
                                                     const WatermarkOverlayFlags& flags, double textWidth);

} // namespace vq::annotations
