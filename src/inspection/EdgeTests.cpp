/*
 * Answers the detector's questions about edges by passing them to the templates of its pixel grid,
 * with the line direction fixed at compile time. The horizontal and vertical variants thus share
 * one implementation and differ in the template argument. No state is kept here.
 */
#include "inspection/RulerBoxDetector.h"

#include <algorithm>

namespace vq::inspection {

int edgeScoreInset(int length)
{
    // A length of 29 or 30 gives 3, 100 gives 10, and from 140 on it stays 14.
    return length < 30 ? 3 : std::min(length / 10, 14);
}

bool RulerBoxDetector::isHorizontalEdge(int x, int y, bool outsideBefore) const
{
    return grid().isEdge<false>(x, y, outsideBefore);
}

bool RulerBoxDetector::isVerticalEdge(int x, int y, bool outsideBefore) const
{
    // The grid takes the coordinate along the line first, which is y for a vertical line.
    return grid().isEdge<true>(y, x, outsideBefore);
}

double RulerBoxDetector::horizontalEdgeScore(int row, bool outsideBefore, int start, int inset, int end) const
{
    return grid().edgeScore<false>(row, outsideBefore, start, inset, end);
}

double RulerBoxDetector::verticalEdgeScore(int column, bool outsideBefore, int start, int inset, int end) const
{
    return grid().edgeScore<true>(column, outsideBefore, start, inset, end);
}

EdgeTrace RulerBoxDetector::traceHorizontalEdge(int direction, int limit, int start, int row, bool outsideBefore) const
{
    return grid().trace<false>(direction, limit, start, row, outsideBefore);
}

EdgeTrace RulerBoxDetector::traceVerticalEdge(int direction, int limit, int start, int column, bool outsideBefore) const
{
    return grid().trace<true>(direction, limit, start, column, outsideBefore);
}

} // namespace vq::inspection
