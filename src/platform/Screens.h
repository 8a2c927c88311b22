#pragma once

#include "platform/Services.h"

#include "platform/ScreenInfo.h"

#include <QList>
#include <QObject>
#include <QPointF>

class QWindow;

namespace vq::platform {

// The displays and the mouse over them, in the global y-up space.
class Screens : public QObject {
    Q_OBJECT
public:
    ~Screens() override = default;

    // The current screens; the first is the main (primary) screen. An unchanged display keeps
    // its object from one call to the next.
    virtual QList<ScreenRef> screens() = 0;
    // The screen that holds the keyboard focus or the menu bar; null when there are no screens.
    virtual ScreenRef mainScreen() = 0;
    virtual QPointF mouseLocation() = 0;
    // The screen a window reports being on, null when it reports none or is unknown here.
    virtual ScreenRef screenOfWindow(const QWindow* window) = 0;
    // The window's frame in the y-up space.
    virtual QRectF frameOfWindow(const QWindow* window) = 0;

Q_SIGNALS:
    // Screens were added, removed, moved or resized.
    void screensChanged();
};

template <>
std::shared_ptr<Screens> makeDefaultService<Screens>();

} // namespace vq::platform
