#pragma once

#include <QByteArray>
#include <QRegion>

class QWindow;

namespace vq::platform {

// The selection a compositing manager owns while it runs on the screen $DISPLAY names.
QByteArray compositingSelectionName();

// Limits where a window takes the pointer to region (window coordinates); elsewhere clicks reach
// what lies beneath, as if the window were not there. Does nothing without X.
void setWindowInputRegion(QWindow* window, const QRegion& region);

} // namespace vq::platform
