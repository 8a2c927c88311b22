#pragma once

#include "foundation/StrokePreset.h"

#include <QList>
#include <QString>

namespace vq::editor {

// The four stroke widths of the shape tools (细 0.65, 标准 1.0, 粗 1.6, 更粗 2.4), labels in
// the user's language; built once and shared with every editor.
const QList<foundation::StrokePreset>& strokeWidthPresets();

// The label of the preset within 0.01 of scale, the localised "标准" when none is.
QString strokeWidthLabel(double scale);

// The preset after the one within 0.01 of scale, wrapping; 粗 (1.6) when none matches.
double nextStrokeWidth(double scale);

} // namespace vq::editor
