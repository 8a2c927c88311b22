#pragma once

#include <QPointF>
#include <QRectF>
#include <QtGlobal>

#include <functional>
#include <optional>

class QWidget;

namespace vq::skin {

// The sounds a menu plays.
enum class MenuSound { tap, toggleOn, toggleOff, toolSelect };

// What the menu takes from the services below the skin: feedback sounds with their request
// count, memory relief, and the screens with the global y-up space. The defaults are the shared
// services; tests replace them.
struct MenuServices {
    // Every feedback request so far; an action that requested one suppresses the generic tap.
    std::function<quint64()> playRequestCount;
    std::function<void(MenuSound)> play;
    std::function<void(double delay)> scheduleMemoryRelief;
    // The visible frame (y up) of the screen under a global point (y up); nullopt without screens.
    std::function<std::optional<QRectF>(QPointF)> visibleFrameAt;
    // Between Qt's global coordinates (y down) and the program's global space (y up).
    std::function<QPointF(QPointF)> pointFromQt;
    std::function<QRectF(QRectF)> rectToQt;
};

// The installed services (the program's defaults until replaced).
MenuServices& menuServices();
// Puts the defaults back.
void resetMenuServices();

} // namespace vq::skin
