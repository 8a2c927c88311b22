#pragma once

#include "shelf/store/FilmRecord.h"

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTransform>

#include <optional>

namespace vq::shelf {

// The picture of a card fitted into a box: the shown image and the film frame around it (larger
// than the image only for small images, which sit in the middle of a bigger frame).
struct CardFit {
    QSizeF imageSize;
    QSizeF frameSize;
    bool operator==(const CardFit&) const = default;
};

inline constexpr double kCardPictureTop = 3.0;
inline constexpr double kCardBoxHeight = 140.0;
inline constexpr double kCardHoverGrowth = 1.08;

// Fits the record's picture into a box of boxWidth x boxHeight points. thumbnailSize is the
// size of the card's thumbnail when it has one; displayScale the backing scale the card is
// shown at (pixels per point, at least 1).
CardFit cardThumbnailFit(const FilmRecord& record, std::optional<QSizeF> thumbnailSize, double displayScale,
                         double boxWidth, double boxHeight);

// The film frame inside a card of the given bounds: centred, 3 pt below the top. A hovered card
// (outside select mode, with a resting frame, taller than 44) fits into its taller bounds.
QRectF cardThumbnailRect(const FilmRecord& record, std::optional<QSizeF> thumbnailSize, double displayScale,
                         const QSizeF& bounds, bool hovered);

// The image centred in the frame, its origin on half points.
QRectF cardImageRect(const QRectF& thumbnailRect, const QSizeF& imageSize);

// The frame a card takes: the 1.08x hover frame growing up from the bottom edge while hot outside
// select mode without reduced motion, else the resting frame.
QRectF cardTargetFrame(const QRectF& restingFrame, bool hot, bool selectMode, bool reducedMotion);

// Where the remove button sits in a card.
QRectF cardRemoveButtonFrame(const QRectF& thumbnailRect, const QRectF& bounds, bool selectMode);

// What turns a hanging card: the wind (idle sway) about the point on the cord 21 pt above its
// picture, or in select mode the jiggle about the picture's centre with a small bob.
struct CardHangInputs {
    QRectF thumbnailRect;
    bool selectMode = false;
    double windAngle = 0; // radians
    double jiggleAngle = 0; // radians
    double jiggleBobY = 0; // points
};

// The card's transform in its own coordinates; the identity at rest (inside the dead zones).
QTransform cardHangTransform(const CardHangInputs& inputs);

// Texts of a card, by the record's kind: "胶片 3 · 1920 × 1080" and the like, the gesture help
// and the accessibility identifier "pirk-film-<UUID>".
QString cardTitle(const FilmRecord& record, int position);
QString cardHelp(const FilmRecord& record);
QString cardIdentifier(const FilmRecord& record);

} // namespace vq::shelf
