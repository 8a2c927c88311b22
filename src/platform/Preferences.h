#pragma once

#include "platform/Services.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <optional>

namespace vq::platform {

// The user's preferences: a typed key-value store that keeps booleans, numbers (integer and
// floating point), strings, binary data, arrays and dictionaries apart. A value is a QVariant
// of type bool, qlonglong, double, QString, QByteArray, QVariantList or QVariantMap.
class Preferences : public QObject {
    Q_OBJECT
public:
    ~Preferences() override = default;

    virtual std::optional<QVariant> value(const QString& key) const = 0;
    virtual void setValue(const QString& key, const QVariant& value) = 0;
    virtual void remove(const QString& key) = 0;

    bool contains(const QString& key) const { return value(key).has_value(); }

    // Readers with the usual defaults of a user-defaults store: false, 0, 0.0, no string, no data.
    bool boolValue(const QString& key, bool fallback = false) const;
    qlonglong integerValue(const QString& key, qlonglong fallback = 0) const;
    double doubleValue(const QString& key, double fallback = 0.0) const;
    std::optional<QString> stringValue(const QString& key) const;
    std::optional<QByteArray> dataValue(const QString& key) const;

Q_SIGNALS:
    void changed(const QString& key);
};

template <>
std::shared_ptr<Preferences> makeDefaultService<Preferences>();

// Preferences held in memory only: the fake, and the base of the file-backed store.
class MemoryPreferences : public Preferences {
    Q_OBJECT
public:
    std::optional<QVariant> value(const QString& key) const override;
    void setValue(const QString& key, const QVariant& value) override;
    void remove(const QString& key) override;

    const QVariantMap& all() const { return m_values; }

protected:
    QVariantMap m_values;
};

} // namespace vq::platform
