#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QUuid>

namespace vq::shelf {

// Discarded cards fall away: a picture of each drops 52 pt, tilts a little and fades out within
// 0.3 s, in a click-through window of its own laid over the cards' places (the shelf itself
// shrinks meanwhile). Static operations only; main thread.
class ShelfDeparture {
public:
    struct Item {
        QImage image;
        QRect frame; // Qt global coordinates
    };

    // Starts one departure for all items; nothing for none, with reduced motion, or without a
    // compositor (the window would be a black box).
    static void launch(const QList<Item>& items);
    // Ends one departure (nothing when it was cancelled already).
    static void finish(const QUuid& id);
    static void cancelAll();
    static int runningCount();

    // The tilt of a card whose middle is at x: neighbouring cards tend to lean different ways.
    static double tilt(double midX);

    static constexpr double kDuration = 0.3;
    static constexpr double kDrop = 52.0;
};

} // namespace vq::shelf
