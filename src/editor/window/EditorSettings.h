#pragma once

#include "platform/Setting.h"

namespace vq::editor {

// The preferences the editor window reads.
struct EditorSettings {
    // The dark look of the shelf's cord also makes the editor dark.
    static inline const platform::Setting<bool> darkWindow{"vorQuell.darkShelfCord", false};
    // A mask colour of earlier versions; removed at every opening (the style is "redactionStyle").
    static inline const QString legacyRedactionColorKey = QStringLiteral("redactionColor");
};

} // namespace vq::editor
