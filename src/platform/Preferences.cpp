/*
 * Turns stored values into the type a caller asks for, and implements the in-memory store. Each
 * typed reader fetches through the virtual value(), so the same conversions apply whichever store
 * lies behind it, and a missing key or a type with no conversion gives the fallback or nullopt.
 * MemoryPreferences updates its map before it emits changed, so a listener that reads the key back
 * sees the new state.
 */
#include "platform/Preferences.h"

namespace vq::platform {

namespace {
// Bool is not counted, so the readers test for it separately. Int and Float matter because
// MemoryPreferences keeps a variant in the type it was given.
bool isNumber(const QVariant& v)
{
    const auto id = v.metaType().id();
    return id == QMetaType::Double || id == QMetaType::LongLong || id == QMetaType::Int || id == QMetaType::Float
        || id == QMetaType::ULongLong || id == QMetaType::UInt;
}
} // namespace

bool Preferences::boolValue(const QString& key, bool fallback) const
{
    const auto v = value(key);
    if (!v) {
        return fallback;
    }
    if (v->metaType().id() == QMetaType::Bool || isNumber(*v)) {
        return v->toDouble() != 0.0;
    }
    if (v->metaType().id() == QMetaType::QString) {
        const QString s = v->toString().trimmed().toLower();
        return s == "yes" || s == "true" || s.toDouble() != 0.0;
    }
    return fallback;
}

qlonglong Preferences::integerValue(const QString& key, qlonglong fallback) const
{
    const auto v = value(key);
    if (!v) {
        return fallback;
    }
    if (v->metaType().id() == QMetaType::Bool || isNumber(*v)) {
        return static_cast<qlonglong>(v->toDouble());
    }
    if (v->metaType().id() == QMetaType::QString) {
        bool ok = false;
        const double d = v->toString().trimmed().toDouble(&ok);
        // The fraction is cut off towards zero: "3.7" gives 3 and "-3.7" gives -3, while "abc"
        // gives the fallback.
        return ok ? static_cast<qlonglong>(d) : fallback;
    }
    return fallback;
}

double Preferences::doubleValue(const QString& key, double fallback) const
{
    const auto v = value(key);
    if (!v) {
        return fallback;
    }
    if (v->metaType().id() == QMetaType::Bool || isNumber(*v)) {
        return v->toDouble();
    }
    if (v->metaType().id() == QMetaType::QString) {
        bool ok = false;
        const double d = v->toString().trimmed().toDouble(&ok);
        return ok ? d : fallback;
    }
    return fallback;
}

std::optional<QString> Preferences::stringValue(const QString& key) const
{
    const auto v = value(key);
    if (!v) {
        return std::nullopt;
    }
    if (v->metaType().id() == QMetaType::QString) {
        return v->toString();
    }
    if (isNumber(*v) || v->metaType().id() == QMetaType::Bool) {
        return v->toString();
    }
    return std::nullopt;
}

std::optional<QByteArray> Preferences::dataValue(const QString& key) const
{
    const auto v = value(key);
    if (!v || v->metaType().id() != QMetaType::QByteArray) {
        return std::nullopt;
    }
    return v->toByteArray();
}

std::optional<QVariant> MemoryPreferences::value(const QString& key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd()) {
        return std::nullopt;
    }
    return *it;
}

void MemoryPreferences::setValue(const QString& key, const QVariant& value)
{
    m_values.insert(key, value);
    // Emitted even when the new value equals the old one; remove() stays silent for an absent key.
    Q_EMIT changed(key);
}

void MemoryPreferences::remove(const QString& key)
{
    if (m_values.remove(key) > 0) {
        Q_EMIT changed(key);
    }
}

} // namespace vq::platform
