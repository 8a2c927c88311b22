#pragma once

#include "platform/Preferences.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <type_traits>

namespace vq::platform {

// One preference as a subsystem declares it: its key, its default and, for numbers, the bounds a
// read value is clamped to. Each subsystem keeps its settings together in one table, e.g.
//   inline const Setting<double> kCountdownSeconds{"timedCaptureSeconds", 3.0, 1.0, 10.0};
// T is bool, int, qlonglong, double, QString or QByteArray.
template <class T>
struct Setting {
    QString key;
    T defaultValue;
    std::optional<T> minimum = std::nullopt;
    std::optional<T> maximum = std::nullopt;

    // The value brought within the bounds.
    T clamp(T value) const
    {
        if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) {
            if (minimum) {
                value = std::max(value, *minimum);
            }
            if (maximum) {
                value = std::min(value, *maximum);
            }
        }
        return value;
    }
};

// The setting's value: absent or unusable values give the default, numbers are clamped.
// A switch is changed only by a stored Boolean: a string such as "false" or a number reads as
// the default (the one rule for every stored switch).
template <class T>
T readSetting(const Preferences& preferences, const Setting<T>& setting)
{
    if constexpr (std::is_same_v<T, bool>) {
        const auto value = preferences.value(setting.key);
        return value && value->metaType().id() == QMetaType::Bool ? value->toBool() : setting.defaultValue;
    } else if constexpr (std::is_floating_point_v<T>) {
        const double value = preferences.doubleValue(setting.key, static_cast<double>(setting.defaultValue));
        return std::isfinite(value) ? setting.clamp(static_cast<T>(value)) : setting.defaultValue;
    } else if constexpr (std::is_integral_v<T>) {
        if (!preferences.contains(setting.key)) {
            return setting.defaultValue;
        }
        const double value = preferences.doubleValue(setting.key, static_cast<double>(setting.defaultValue));
        if (!std::isfinite(value)) {
            return setting.defaultValue;
        }
        // Clamp in double first so a stored value beyond T's range cannot wrap around.
        const double low = static_cast<double>(setting.minimum.value_or(std::numeric_limits<T>::min()));
        const double high = static_cast<double>(setting.maximum.value_or(std::numeric_limits<T>::max()));
        if (value <= low) {
            return setting.minimum.value_or(std::numeric_limits<T>::min());
        }
        if (value >= high) {
            return setting.maximum.value_or(std::numeric_limits<T>::max());
        }
        return static_cast<T>(preferences.integerValue(setting.key, setting.defaultValue));
    } else if constexpr (std::is_same_v<T, QString>) {
        return preferences.stringValue(setting.key).value_or(setting.defaultValue);
    } else {
        static_assert(std::is_same_v<T, QByteArray>, "Setting<T>: unsupported type");
        return preferences.dataValue(setting.key).value_or(setting.defaultValue);
    }
}

// Stores a value for the setting, clamped to its bounds.
template <class T>
void writeSetting(Preferences& preferences, const Setting<T>& setting, const T& value)
{
    if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
        preferences.setValue(setting.key, QVariant::fromValue<qlonglong>(setting.clamp(value)));
    } else {
        preferences.setValue(setting.key, QVariant::fromValue<T>(setting.clamp(value)));
    }
}

} // namespace vq::platform
