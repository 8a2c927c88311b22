#pragma once

#include "foundation/CaptureMode.h"
#include "platform/Preferences.h"
#include "platform/ScreenInfo.h"
#include "platform/Setting.h"

#include <QRectF>
#include <QStringList>

namespace vq::capture {

// What a timed capture takes: a rectangle of the display (region) or the whole display (full)
// of the capture kinds; stored by name.
using TimedCaptureMode = foundation::CaptureMode;

// The last choice of the timed capture, remembered between runs.
struct TimedCaptureSettings {
    // x, y, width, height in points from the display's top-left corner, y down.
    static inline const QString selectionRect = QStringLiteral("timedCaptureSelectionRect");
    static inline const platform::Setting<qlonglong> displayID{"timedCaptureDisplayID", 0};
    static inline const platform::Setting<QString> mode{"timedCaptureMode", QStringLiteral("region")};
    static inline const platform::Setting<qlonglong> seconds{"timedCaptureSeconds", 5};

    static QStringList resetKeys() { return {selectionRect, displayID.key, mode.key, seconds.key}; }
};

// The saved rectangle when it belongs to this display and at least 32 x 32 points of it lie on
// it; else the default: 46 % of the display (within 120..680 x 90..440 points), centred.
QRectF loadTimedSelectionRect(const platform::ScreenInfo& screen, const platform::Preferences& preferences);
// Stores the rectangle (cut to the display) with the display's identifier; nothing when less
// than 32 x 32 points remain.
void saveTimedSelectionRect(const platform::ScreenInfo& screen, platform::Preferences& preferences, const QRectF& rect);

// Full only for the exact string "full".
TimedCaptureMode loadTimedCaptureMode(const platform::Preferences& preferences);
void saveTimedCaptureMode(TimedCaptureMode mode, platform::Preferences& preferences);

// 3 or 10 as stored; anything else reads as 5.
int loadTimedCaptureSeconds(const platform::Preferences& preferences);
// Stores only 3, 5 or 10.
void saveTimedCaptureSeconds(int seconds, platform::Preferences& preferences);

} // namespace vq::capture
