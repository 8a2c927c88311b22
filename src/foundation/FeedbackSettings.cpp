#include "foundation/FeedbackSettings.h"

#include "platform/Preferences.h"

namespace vq {

bool BoolSetting::read(const platform::Preferences& preferences) const
{
    const auto value = preferences.value(QString::fromLatin1(key));
    if (!value || value->metaType().id() != QMetaType::Bool) {
        return defaultValue;
    }
    return value->toBool();
}

} // namespace vq
