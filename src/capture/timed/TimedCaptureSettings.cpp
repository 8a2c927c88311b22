/*
 * Loads and stores the last choice of a timed capture: rectangle, display identifier, mode and
 * seconds. Loading turns missing or unusable values into defaults, so callers need no error path.
 * The rectangle passes the same cut to the display and the same minimum size on its way in and
 * out, because the display may have changed size between the two.
 */
#include "capture/timed/TimedCaptureSettings.h"

#include <QVariantList>

#include <algorithm>
#include <cmath>

namespace vq::capture {

namespace {

constexpr double kMinimumSide = 32.0;

// The rectangle is local to the display, so it is cut against a frame at (0, 0), not at the
// display's global position. Without overlap the result is a null rectangle, which usable()
// rejects.
QRectF onDisplay(const platform::ScreenInfo& screen, const QRectF& rect)
{
    return rect.normalized().intersected(QRectF(QPointF(0, 0), screen.frame.size()));
}

bool usable(const QRectF& rect)
{
    return !rect.isNull() && rect.width() >= kMinimumSide && rect.height() >= kMinimumSide;
}

QRectF defaultRect(const platform::ScreenInfo& screen)
{
    // A 1440 x 900 display gives 662 x 414 at (389, 243). On 1920 x 1080 both sides hit their
    // upper limits: 680 x 440 at (620, 320).
    const double w = screen.frame.width(), h = screen.frame.height();
    const double width = std::clamp(std::round(0.46 * w), 120.0, 680.0);
    const double height = std::clamp(std::round(0.46 * h), 90.0, 440.0);
    return {std::round((w - width) / 2), std::round((h - height) / 2), width, height};
}

} // namespace

QRectF loadTimedSelectionRect(const platform::ScreenInfo& screen, const platform::Preferences& preferences)
{
    const auto stored = preferences.value(TimedCaptureSettings::selectionRect);
    const QVariantList values =
        stored && stored->metaType().id() == QMetaType::QVariantList ? stored->toList() : QVariantList();
    // One bad entry rejects the whole list: numbers stored as strings fail the type test, and NaN
    // or infinity would spoil the geometry.
    const bool allNumbers =
        values.size() == 4 && std::all_of(values.begin(), values.end(), [](const QVariant& v) {
            const int type = v.metaType().id();
            return (type == QMetaType::Double || type == QMetaType::LongLong || type == QMetaType::Int)
                && std::isfinite(v.toDouble());
        });
    if (allNumbers) {
        const qlonglong savedID = readSetting(preferences, TimedCaptureSettings::displayID);
        // Zero means an unknown display on either side. The rectangle is then accepted if it fits,
        // and only two known, different identifiers rule it out.
        const qlonglong screenID = screen.displayNumber.value_or(0);
        // A display identifier beyond 32 bits is never written; it reads as another display's.
        const bool otherDisplay = savedID > 0 && screenID != 0 && savedID != screenID;
        if (!otherDisplay) {
            const QRectF rect = onDisplay(
                screen, QRectF(values[0].toDouble(), values[1].toDouble(), values[2].toDouble(), values[3].toDouble()));
            if (usable(rect)) {
                return rect;
            }
        }
    }
    return defaultRect(screen);
}

void saveTimedSelectionRect(const platform::ScreenInfo& screen, platform::Preferences& preferences, const QRectF& rect)
{
    const QRectF kept = onDisplay(screen, rect);
    // Returning before both writes keeps the previous rectangle paired with its own display
    // identifier.
    if (!usable(kept)) {
        return;
    }
    preferences.setValue(TimedCaptureSettings::selectionRect,
                         QVariantList{kept.x(), kept.y(), kept.width(), kept.height()});
    preferences.setValue(TimedCaptureSettings::displayID.key, qlonglong(screen.displayNumber.value_or(0)));
}

TimedCaptureMode loadTimedCaptureMode(const platform::Preferences& preferences)
{
    return readSetting(preferences, TimedCaptureSettings::mode) == QLatin1String("full") ? TimedCaptureMode::full
                                                                                         : TimedCaptureMode::region;
}

void saveTimedCaptureMode(TimedCaptureMode mode, platform::Preferences& preferences)
{
    preferences.setValue(TimedCaptureSettings::mode.key,
                         mode == TimedCaptureMode::full ? QStringLiteral("full") : QStringLiteral("region"));
}

int loadTimedCaptureSeconds(const platform::Preferences& preferences)
{
    const qlonglong seconds = readSetting(preferences, TimedCaptureSettings::seconds);
    return seconds == 3 || seconds == 10 ? int(seconds) : 5;
}

void saveTimedCaptureSeconds(int seconds, platform::Preferences& preferences)
{
    if (seconds == 3 || seconds == 5 || seconds == 10) {
        preferences.setValue(TimedCaptureSettings::seconds.key, qlonglong(seconds));
    }
}

} // namespace vq::capture
