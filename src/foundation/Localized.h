#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

namespace vq::foundation {

// Looks up an interface text by its Simplified-Chinese key in the tables of the user's language
// and fills the placeholders "{0}", "{1}", ... from args. Never fails: a missing translation
// yields the key, a placeholder without an argument stays as written. Callable from any thread.
QString localized(const QString& key, const QVariantList& args = {});

// Marks a text key that is kept now and passed to localized() later (a table of titles, a key
// handed to a function). The translation check finds keys by this mark and in localized("...")
// calls, so every key the code holds must be written in one of the two.
constexpr const char* textKey(const char* key)
{
    return key;
}

// The language whose table localized() reads: the first of the user's interface languages that
// the program ships a table for, else "zh-Hans" (whose table is the keys themselves).
QString preferredLocalization();

// How an argument reads when it fills a placeholder: integers in plain decimal, strings as they
// are, floating-point numbers in their shortest round-trip form with a fractional part (1440.0).
QString describeArgument(const QVariant& value);

// Test seams. The user's interface languages come from QLocale::system().uiLanguages() unless
// overridden here (nullopt restores the system's; an empty list means none is reported).
void overrideUILanguagesForTesting(std::optional<QStringList> languages);
// Adds or replaces the table of a language, as if the program shipped it.
void installLocalizationTableForTesting(const QString& language, const QHash<QString, QString>& table);

} // namespace vq::foundation
