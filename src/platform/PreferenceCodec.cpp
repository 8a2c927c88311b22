/*
 * Turns preference values into JSON and back in a way that keeps their type.
 * normalizedPreferenceValue() reduces the many Qt types to seven, encodePreferenceValue() wraps
 * each in an object whose single key names the type, and decodePreferenceValue() reverses that.
 * Lists and maps recurse, and one item that cannot be handled makes the whole value fail with
 * nullopt.
 */
#include "platform/PreferenceCodec.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include <cmath>
#include <limits>

namespace vq::platform {

namespace {

// JSON has no number for NaN or the infinities, so these three travel as strings.
QJsonValue encodeDouble(double d)
{
    if (std::isnan(d)) {
        return QStringLiteral("nan");
    }
    if (std::isinf(d)) {
        return d > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    }
    return d;
}

// Accepts a number or exactly one of the three words from encodeDouble(). Other kinds of JSON
// value read as an empty string and end in nullopt.
std::optional<double> decodeDouble(const QJsonValue& v)
{
    if (v.isDouble()) {
        return v.toDouble();
    }
    const QString s = v.toString();
    if (s == QLatin1String("nan")) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    if (s == QLatin1String("inf")) {
        return std::numeric_limits<double>::infinity();
    }
    if (s == QLatin1String("-inf")) {
        return -std::numeric_limits<double>::infinity();
    }
    return std::nullopt;
}

// Builds the one-member wrapper: true under "bool" becomes {"bool": true}. The tag is what tells
// the integer 1 from the double 1.0 when reading back.
QJsonObject tagged(const char* type, const QJsonValue& value)
{
    return QJsonObject{{QLatin1String(type), value}};
}

} // namespace

// The result holds a bool, qlonglong, double, QString, QByteArray, QVariantList or QVariantMap. An
// invalid QVariant falls to the default case and gives nullopt. Normalizing a result again leaves
// it unchanged.
std::optional<QVariant> normalizedPreferenceValue(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return QVariant(value.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return QVariant(value.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong u = value.toULongLong();
        // Above 9223372036854775807 a signed conversion would not keep the value, so it becomes a
        // double: 9223372036854775808 is then stored as "double", and larger values may be
        // rounded.
        if (u > static_cast<qulonglong>(std::numeric_limits<qlonglong>::max())) {
            return QVariant(static_cast<double>(u));
        }
        return QVariant(static_cast<qlonglong>(u));
    }
    case QMetaType::Float:
    case QMetaType::Double:
        return QVariant(value.toDouble());
    case QMetaType::QString:
        return QVariant(value.toString());
    case QMetaType::QByteArray:
        return QVariant(value.toByteArray());
    // Becomes a general list so that the encoder needs one array case; it therefore reads back as
    // a QVariantList, not a QStringList.
    case QMetaType::QStringList: {
        QVariantList list;
        for (const QString& s : value.toStringList()) {
            list.append(s);
        }
        return QVariant(list);
    }
    case QMetaType::QVariantList: {
        QVariantList list;
        for (const QVariant& item : value.toList()) {
            auto n = normalizedPreferenceValue(item);
            if (!n) {
                return std::nullopt;
            }
            list.append(*n);
        }
        return QVariant(list);
    }
    case QMetaType::QVariantMap:
    // A hash becomes a map, which also puts its keys in sorted order.
    case QMetaType::QVariantHash: {
        QVariantMap map;
        const QVariantMap source = value.toMap();
        for (auto it = source.begin(); it != source.end(); ++it) {
            auto n = normalizedPreferenceValue(it.value());
            if (!n) {
                return std::nullopt;
            }
            map.insert(it.key(), *n);
        }
        return QVariant(map);
    }
    default:
        return std::nullopt;
    }
}

std::optional<QJsonValue> encodePreferenceValue(const QVariant& raw)
{
    const auto value = normalizedPreferenceValue(raw);
    if (!value) {
        return std::nullopt;
    }
    switch (value->metaType().id()) {
    case QMetaType::Bool:
        return tagged("bool", value->toBool());
    case QMetaType::LongLong:
        return tagged("integer", value->toLongLong());
    case QMetaType::Double:
        return tagged("double", encodeDouble(value->toDouble()));
    case QMetaType::QString:
        return tagged("string", value->toString());
    case QMetaType::QByteArray:
        // JSON strings hold text, not arbitrary bytes, hence base64, whose characters all fit
        // Latin-1.
        return tagged("data", QString::fromLatin1(value->toByteArray().toBase64()));
    case QMetaType::QVariantList: {
        QJsonArray array;
        for (const QVariant& item : value->toList()) {
            // Dereferenced without a check because normalizing the whole list has already
            // succeeded for each item, and each normalized type has a case here.
            array.append(*encodePreferenceValue(item));
        }
        return tagged("array", array);
    }
    case QMetaType::QVariantMap: {
        QJsonObject object;
        const QVariantMap map = value->toMap();
        for (auto it = map.begin(); it != map.end(); ++it) {
            object.insert(it.key(), *encodePreferenceValue(it.value()));
        }
        return tagged("dictionary", object);
    }
    default:
        return std::nullopt;
    }
}

std::optional<QVariant> decodePreferenceValue(const QJsonValue& json)
{
    // Exactly one member is required, since the sole key is the type tag; a bare value, an empty
    // object or one with two keys is refused.
    if (!json.isObject() || json.toObject().size() != 1) {
        return std::nullopt;
    }
    const QJsonObject object = json.toObject();
    const QString type = object.begin().key();
    const QJsonValue v = object.begin().value();
    if (type == QLatin1String("bool") && v.isBool()) {
        return QVariant(v.toBool());
    }
    if (type == QLatin1String("integer") && v.isDouble()) {
        const double d = v.toDouble();
        // Integers are kept exactly by the JSON reader; anything fractional or out of range is not one.
        if (d != std::floor(d) || d < -9.2e18 || d > 9.2e18) {
            return std::nullopt;
        }
        // Read with toInteger() rather than cast from d, because a double rounds above 2^53:
        // 9007199254740993 would come back as 9007199254740992.
        return QVariant(static_cast<qlonglong>(v.toInteger()));
    }
    if (type == QLatin1String("double")) {
        if (const auto d = decodeDouble(v)) {
            return QVariant(*d);
        }
        return std::nullopt;
    }
    if (type == QLatin1String("string") && v.isString()) {
        return QVariant(v.toString());
    }
    if (type == QLatin1String("data") && v.isString()) {
        // The strict option makes a bad character fail the decode instead of being skipped, which
        // would yield altered bytes.
        const auto decoded =
            QByteArray::fromBase64Encoding(v.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) {
            return std::nullopt;
        }
        return QVariant(*decoded);
    }
    if (type == QLatin1String("array") && v.isArray()) {
        QVariantList list;
        for (const QJsonValue& item : v.toArray()) {
            auto decoded = decodePreferenceValue(item);
            if (!decoded) {
                return std::nullopt;
            }
            list.append(*decoded);
        }
        return QVariant(list);
    }
    if (type == QLatin1String("dictionary") && v.isObject()) {
        QVariantMap map;
        const QJsonObject members = v.toObject();
        for (auto it = members.begin(); it != members.end(); ++it) {
            auto decoded = decodePreferenceValue(it.value());
            if (!decoded) {
                return std::nullopt;
            }
            map.insert(it.key(), *decoded);
        }
        return QVariant(map);
    }
    // Reached by an unknown tag and by a known one with the wrong kind of value, such as {"bool":
    // 1}.
    return std::nullopt;
}

} // namespace vq::platform
