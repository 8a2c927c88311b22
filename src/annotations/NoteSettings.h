#pragma once

#include "platform/Setting.h"

#include <QColor>
#include <QStringList>

namespace vq::annotations {

// The defaults of new notes. A scale within 0.005 of 1 and the colour white are stored by
// removing their keys.
inline const platform::Setting<double> kNoteFontScaleSetting{"noteFontScale", 1.0, 0.22, 2.6};
inline const platform::Setting<QString> kNoteTextColorSetting{"noteTextColor", QStringLiteral("#FFFFFF")};

inline QStringList noteResetKeys()
{
    return {kNoteFontScaleSetting.key, kNoteTextColorSetting.key};
}

// A finite stored scale above 0.01, clamped to 0.22...2.6; anything else gives 1.
double readNoteFontScale(const platform::Preferences& preferences);
// The stored "#RRGGBB" colour; absent or unparsable gives white.
QColor readNoteTextColor(const platform::Preferences& preferences);

void saveNoteFontScale(platform::Preferences& preferences, double scale);
void saveNoteTextColor(const QColor& colour, platform::Preferences& preferences);

} // namespace vq::annotations
