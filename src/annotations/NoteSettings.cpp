/*
 * Reads and saves the size and colour that new notes start with. Saving a default removes its key
 * instead of writing it, and reading an absent key gives the default back, so the two sides must
 * agree on the defaults.
 */
#include "annotations/NoteSettings.h"

#include "annotations/NoteFontSize.h"
#include "foundation/HexColor.h"

#include <cmath>

namespace vq::annotations {

double readNoteFontScale(const platform::Preferences& preferences)
{
    const double stored = preferences.doubleValue(kNoteFontScaleSetting.key, kNoteFontScaleSetting.defaultValue);
    // Tested before clamping, so that broken values are not taken for small ones: a stored 0.005
    // gives 1, while 0.1 is raised to 0.22.
    if (!std::isfinite(stored) || stored <= 0.01) {
        return kNoteFontScaleSetting.defaultValue;
    }
    return kNoteFontScaleSetting.clamp(stored);
}

QColor readNoteTextColor(const platform::Preferences& preferences)
{
    const QString stored = platform::readSetting(preferences, kNoteTextColorSetting);
    return foundation::colorFromHexString(stored).value_or(QColor(Qt::white));
}

void saveNoteFontScale(platform::Preferences& preferences, double scale)
{
    const double clamped = clampNoteFontScale(scale);
    // The tolerance absorbs rounding from a control: 1.004 removes the key, 1.01 is written.
    if (std::abs(clamped - 1) <= 0.005) {
        preferences.remove(kNoteFontScaleSetting.key);
    } else {
        platform::writeSetting(preferences, kNoteFontScaleSetting, clamped);
    }
}

void saveNoteTextColor(const QColor& colour, platform::Preferences& preferences)
{
    const QString hex = foundation::hexRGBString(colour);
    // Compared as text, so the default must be in the form hexRGBString produces.
    if (hex == kNoteTextColorSetting.defaultValue) {
        preferences.remove(kNoteTextColorSetting.key);
    } else {
        platform::writeSetting(preferences, kNoteTextColorSetting, hex);
    }
}

} // namespace vq::annotations
