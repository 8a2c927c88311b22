/*
 * Reads a switch by its stored type: a missing value or a string such as "true" gives the default.
 */
#include "foundation/FeedbackSettings.h"

namespace vq {

bool readStrictSwitch(const platform::Preferences& preferences, const platform::Setting<bool>& setting)
{
    const auto value = preferences.value(setting.key);
    if (!value || value->metaType().id() != QMetaType::Bool) {
        return setting.defaultValue;
    }
    return value->toBool();
}

} // namespace vq
