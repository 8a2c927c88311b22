#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QTransform>

#include <optional>

namespace vq::shelf {

// One pose of a card: shifted down by dy, turned by rotation (radians) and scaled about a pivot.
struct CardPose {
    double dy = 0;
    double rotation = 0;
    double scale = 1;
    bool operator==(const CardPose&) const = default;
};

QTransform cardPoseTransform(const CardPose& pose, QPointF pivot);

// A short card gesture: poses at key times (0...1) over a duration, eased out, with an optional
// fade back to full opacity.
struct CardMotion {
    enum class Key { press, arrival };
    Key key = Key::arrival;
    QPointF pivot;
    QList<double> keyTimes;
    QList<CardPose> poses;
    double duration = 0;
    double opacityFrom = 1;
    double opacityDuration = 0;
    double startedAt = 0;

    CardPose poseAt(double now) const;
    double opacityAt(double now) const;
    bool finishedAt(double now) const { return now - startedAt >= duration; }
};

// The gestures, r being the card's film rect. from: the press's current pose (a new press
// starts where the last one is, without a jump).
CardMotion pressMotion(bool down, const QRectF& film, const CardPose& from, double now);
CardMotion liftMotion(const QRectF& film, double now);
CardMotion settleMotion(bool returned, const QRectF& film, double now);
CardMotion arrivalMotion(const QRectF& bounds, double now);

} // namespace vq::shelf
