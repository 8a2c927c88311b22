#pragma once

#include <QJsonValue>
#include <QVariant>

#include <optional>

namespace vq::platform {

// The typed JSON form of one preference value. Each value is an object with one member whose
// name gives the type, so types that JSON would merge stay apart:
//   {"bool": true}  {"integer": 3}  {"double": 1440.0}  {"string": "x"}  {"data": "<base64>"}
//   {"array": [<typed>, ...]}  {"dictionary": {"k": <typed>, ...}}
// Doubles that JSON cannot hold are written as the strings "nan", "inf" and "-inf".
// Returns nullopt for a type a preference cannot hold.
std::optional<QJsonValue> encodePreferenceValue(const QVariant& value);
// The value of a typed JSON form; nullopt when it is not one.
std::optional<QVariant> decodePreferenceValue(const QJsonValue& json);

// The value as the store keeps it: bool, qlonglong, double, QString, QByteArray, QVariantList
// or QVariantMap (other integer types widen, float becomes double, string lists become lists).
std::optional<QVariant> normalizedPreferenceValue(const QVariant& value);

} // namespace vq::platform
