#pragma once

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSet>

#include <optional>

class QPainter;

namespace vq::shelf {

// The cord's ends lie 18 pt in from both sides; it rests 18 pt below the top offset at the ends
// and sags 3 pt more in the middle. A pluck adds a damped, travelling-free bump around its x.
struct CordPluck {
    double x = 0;
    double displacement = 0; // points, positive bends the cord down
};

double cordRestY(double x, double width, double topOffset);
double cordY(double x, double width, double topOffset, const CordPluck& pluck);
// The pluck's displacement t seconds after it started with amplitude a (0 from 0.42 s on).
double pluckDisplacementAt(double amplitude, double t);
inline constexpr double kPluckDuration = 0.42;

// A discarded card's hanger that breaks and whips back up to the cord.
struct HangerSnap {
    double clipOffsetX = 0; // clip x relative to the view's horizontal centre
    double endY = 0; // the string's lower end (the card's top as it hung)
    double endOffsetX = 0; // the lean of the lower end relative to the clip
    double swing = 1; // +1 or -1: the side the broken string whips to
};

struct ActiveHangerSnap {
    HangerSnap shape;
    double startedAt = 0;
    double delay = 0;
    bool plucked = false;
};

inline constexpr double kSnapMoment = 0.055;
inline constexpr double kSnapEnd = 0.48;

// Everything the cord draws, for one frame.
struct CordLook {
    double width = 0;
    double height = 0;
    double topOffset = 0;
    bool dark = false;
    bool increaseContrast = false;
    CordPluck pluck;
    QList<QRectF> cardFrames; // resting thumbnail rects, shelf order
    QList<double> windAngles; // per card, radians
    QSet<int> unclippedIndices; // cards whose hanger is released (being dragged out)
    std::optional<QRectF> incomingDropSlot;
    bool incomingDropTargeted = false;
    QList<QPainterPath> controlOutlines; // the cord is erased inside them
    QList<ActiveHangerSnap> snaps;
    double now = 0; // the snaps' "now"
};

class CachedPicture;

// The cord, its strings, the drop pin and the snaps. With restingLayer, a cord at rest keeps its
// finished layer there and repaints as one image while nothing about it changes.
void drawCord(QPainter& painter, const CordLook& look, CachedPicture* restingLayer = nullptr);

} // namespace vq::shelf
