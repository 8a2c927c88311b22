#pragma once

#include "skin/toolbar/StitchBackgroundColor.h"

#include <QList>
#include <QString>

#include <utility>

namespace vq::editor {

// The menus' choices, titles localised: gap and border in pixels, and the background colours.
QList<std::pair<QString, qint64>> stitchGapPresets();
QList<std::pair<QString, qint64>> stitchBorderPresets();
QList<std::pair<QString, skin::StitchBackgroundColor>> stitchColorPresets();

// A preset's title for the colour, else "#RRGGBB".
QString stitchColorName(const skin::StitchBackgroundColor& colour);
// The colour after current in the presets (the first when current is none of them).
skin::StitchBackgroundColor nextStitchColor(const skin::StitchBackgroundColor& current);
// "transparent" for alpha 0, else "#RRGGBB" (alpha is not stored: it reads back opaque).
QString stitchColorText(const skin::StitchBackgroundColor& colour);
void storeStitchBackgroundColor(const skin::StitchBackgroundColor& colour);
// The gap, border and colour written together (a committed change).
void storeStitchSettings(qint64 gap, qint64 border, const skin::StitchBackgroundColor& colour);

} // namespace vq::editor
