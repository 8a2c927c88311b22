/*
 * Turns gesture uses into counts in one preferences dictionary, keyed by the strings
 * handleHintKey() returns. noteHintUsage() loads the whole dictionary, raises one count and writes
 * it all back, while isHandleHintRetired() judges a map already loaded. Loading drops entries that
 * are not numbers, so a damaged value reads as no uses.
 */
#include "shelf/controller/HandleHintUsage.h"

#include "shelf/controller/ShelfSettings.h"

#include "platform/Preferences.h"

#include <QVariantMap>

#include <algorithm>

namespace vq::shelf {

namespace {

constexpr HandleHintUse kAllUses[] = {HandleHintUse::collapse, HandleHintUse::quiet, HandleHintUse::dragAll,
                                      HandleHintUse::contextMenu};

// Judges the stored type and converts nothing: a string "2" is not a number here, and neither is a
// bool.
bool isNumber(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

} // namespace

QString handleHintKey(HandleHintUse use)
{
    switch (use) {
    case HandleHintUse::collapse:
        return QStringLiteral("collapse");
    case HandleHintUse::quiet:
        return QStringLiteral("quiet");
    case HandleHintUse::dragAll:
        return QStringLiteral("dragAll");
    case HandleHintUse::contextMenu:
        return QStringLiteral("contextMenu");
    }
    return {};
}

QMap<QString, int> loadHintUsage(const platform::Preferences& preferences)
{
    QMap<QString, int> usage;
    const std::optional<QVariant> stored = preferences.value(ShelfSettings::handleHintUsage.key);
    if (!stored || stored->metaType().id() != QMetaType::QVariantMap) {
        return usage;
    }
    const QVariantMap map = stored->toMap();
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        if (!isNumber(it.value())) {
            continue;
        }
        // A count above 3 still reads as used up; clamping happens when it is next written.
        const double count = std::clamp(it.value().toDouble(), 0.0, 1e9);
        // The cast drops the fraction, so 2.7 counts as 2; the 1e9 bound keeps large values within
        // int.
        usage.insert(it.key(), int(count));
    }
    return usage;
}

bool isHandleHintRetired(const QMap<QString, int>& usage)
{
    return std::all_of(std::begin(kAllUses), std::end(kAllUses), [&](HandleHintUse use) {
        // A gesture missing from the map counts as 0, so one unused gesture is enough to keep the
        // hints.
        return usage.value(handleHintKey(use), 0) >= *ShelfSettings::handleHintUsage.maximum;
    });
}

void noteHintUsage(platform::Preferences& preferences, HandleHintUse use)
{
    QMap<QString, int> usage = loadHintUsage(preferences);
    const QString key = handleHintKey(use);
    const int next = ShelfSettings::handleHintUsage.clamp(usage.value(key, 0) + 1);
    // At the maximum of 3 another use clamps back to 3 and nothing is written; a stored 7 differs
    // from 3 and is rewritten as 3.
    if (usage.contains(key) && usage.value(key) == next) {
        return;
    }
    usage.insert(key, next);
    QVariantMap stored;
    for (auto it = usage.constBegin(); it != usage.constEnd(); ++it) {
        stored.insert(it.key(), qlonglong(it.value()));
    }
    preferences.setValue(ShelfSettings::handleHintUsage.key, stored);
}

} // namespace vq::shelf
