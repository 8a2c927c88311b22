#pragma once

#include "editor/EditorSettings.h"
#include "support/SupportSettings.h"

namespace vq::editor {

// The preferences the editor window reads; each key belongs to its owner's table.
struct EditorWindowSettings {
    // The dark look of the shelf's cord also makes the editor dark.
    static inline const platform::Setting<bool>& darkWindow = support::SupportSettings::darkTheme;
    // A mask colour of earlier versions; removed at every opening (the style is "redactionStyle").
    static inline const QString& legacyRedactionColorKey = EditorSettings::formerRedactionColorKey;
};

} // namespace vq::editor
