#pragma once

#include <QString>
#include <QStringList>

namespace vq::editor {

// The preferences the editor owns, each key written only here.
struct EditorSettings {
    // "mosaic" or "black" (redactionStyleIsMosaic, storeRedactionStyle).
    static inline const QString redactionStyleKey = QStringLiteral("redactionStyle");
    // Written by earlier versions; only removed when the defaults are restored.
    static inline const QString formerRedactionColorKey = QStringLiteral("redactionColor");

    static QStringList resetKeys() { return {redactionStyleKey, formerRedactionColorKey}; }
};

} // namespace vq::editor
