/*
 * Builds the short keyframed gestures of a card and samples them. Each builder returns a
 * CardMotion by value, stamped with the caller's now; poseAt and opacityAt must be asked on that
 * same clock. The sampled pose becomes a transform in cardPoseTransform, about the pivot stored
 * with the motion. No state is kept between calls.
 */
#include "shelf/views/CardMotion.h"

#include "shelf/views/MotionCurves.h"

#include <algorithm>

namespace vq::shelf {

QTransform cardPoseTransform(const CardPose& pose, QPointF pivot)
{
    // The rest pose gives an exact identity, free of rounding from the two pivot translations.
    if (pose == CardPose{}) {
        return {};
    }
    // Points pass through these steps in reverse, so dy is neither turned nor scaled. With pivot y
    // 50, dy 1.1 and scale 0.968, y 0 goes to -50, -48.4, then 2.7.
    QTransform transform;
    transform.translate(pivot.x(), pivot.y() + pose.dy);
    transform.rotateRadians(pose.rotation);
    transform.scale(pose.scale, pose.scale);
    transform.translate(-pivot.x(), -pivot.y());
    return transform;
}

CardPose CardMotion::poseAt(double now) const
{
    if (poses.isEmpty()) {
        return {};
    }
    // Key times are compared with eased time, not clock time. The clamp holds the first pose
    // before the start and the last one after the end; a zero duration goes straight to the end.
    const double t = duration > 0 ? easeOut(std::clamp((now - startedAt) / duration, 0.0, 1.0)) : 1.0;
    const auto component = [&](auto member) {
        QList<double> values;
        for (const CardPose& pose : poses) {
            values.append(pose.*member);
        }
        return keyframeValue(keyTimes, values, t);
    };
    return {component(&CardPose::dy), component(&CardPose::rotation), component(&CardPose::scale)};
}

double CardMotion::opacityAt(double now) const
{
    if (opacityDuration <= 0) {
        return 1;
    }
    const double t = easeOut(std::clamp((now - startedAt) / opacityDuration, 0.0, 1.0));
    return opacityFrom + (1 - opacityFrom) * t;
}

CardMotion pressMotion(bool down, const QRectF& film, const CardPose& from, double now)
{
    const CardPose target = down ? CardPose{1.1, 0, 0.968} : CardPose{};
    return {CardMotion::Key::press, film.center(), {0, 1}, {from, target}, down ? 0.085 : 0.14, 1, 0, now};
}

CardMotion liftMotion(const QRectF& film, double now)
{
    return {CardMotion::Key::arrival,
            QPointF(film.center().x(), 0),
            {0, 0.42, 0.76, 1},
            {{1.4, 0, 0.975}, {-2.4, 0, 0.992}, {0.5, 0, 1}, {}},
            0.26,
            1,
            0,
            now};
}

CardMotion settleMotion(bool returned, const QRectF& film, double now)
{
    // Pivoting at y 0 makes the card swing from its top edge.
    const QPointF pivot(film.center().x(), 0);
    if (returned) {
        return {CardMotion::Key::arrival,
                pivot,
                {0, 0.44, 0.76, 1},
                {{2.8, -0.024, 1.015}, {-1.1, 0.014, 0.996}, {0.35, -0.005, 1}, {}},
                0.38,
                0.88,
                0.14,
                now};
    }
    // The fade (0.2) is shorter than the motion (0.28), so the card is opaque again before
    // finishedAt turns true.
    return {CardMotion::Key::arrival,
            pivot,
            {0, 0.56, 1},
            {{-2.2, -0.012, 0.972}, {1, 0.006, 1.006}, {}},
            0.28,
            0.42,
            0.2,
            now};
}

CardMotion arrivalMotion(const QRectF& bounds, double now)
{
    // Drops in from 3 points higher with a small twist about the card's centre and overshoots.
    return {CardMotion::Key::arrival,
            bounds.center(),
            {0, 0.62, 1},
            {{-3, -0.01, 1}, {0.6, 0.004, 1}, {}},
            0.28,
            1,
            0,
            now};
}

} // namespace vq::shelf
