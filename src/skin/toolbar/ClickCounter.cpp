/*
 * Counts a multiple click from the time and place of the previous press.
 */
#include "skin/toolbar/ClickCounter.h"

#include <QLineF>

namespace vq::skin {

int ClickCounter::press(double time, QPointF point, double interval, double distance)
{
    // A time earlier than the last press also restarts the count.
    const bool continues = m_count > 0 && time - m_lastTime <= interval && time >= m_lastTime
        && QLineF(point, m_lastPoint).length() <= distance;
    m_count = continues ? m_count + 1 : 1;
    m_lastTime = time;
    m_lastPoint = point;
    return m_count;
}

} // namespace vq::skin
