#pragma once

#include <QPointF>

namespace vq::skin {

// Counts the presses of a multiple click on the program's clock, so double clicks behave the
// same on fake time as on the system's: a press within the interval and distance of the previous
// one continues the count, anything else starts again at 1.
class ClickCounter {
public:
    // The count of this press; interval in seconds, distance in points.
    int press(double time, QPointF point, double interval, double distance);
    void reset() { m_count = 0; }

private:
    int m_count = 0;
    double m_lastTime = 0;
    QPointF m_lastPoint;
};

} // namespace vq::skin
