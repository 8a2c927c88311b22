#pragma once

#include <QString>
#include <QStringList>

namespace vq::skin {

// The menu's preferences: only a switch earlier versions wrote, removed when the defaults are
// restored.
struct MenuSettings {
    static inline const QString formerModernMenuKey = QStringLiteral("vorQuell.modernMenu");

    static QStringList resetKeys() { return {formerModernMenuKey}; }
};

} // namespace vq::skin
