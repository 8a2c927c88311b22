/*
 * Turns a key into interface text in the user's language. localized() asks preferredLocalization()
 * for the language, takes the template from the cache or, on a miss, from the merged tables, and
 * fills the placeholders last. Tables and cache have separate mutexes; where both are held, the
 * table mutex is taken first, and that order must be kept to avoid a deadlock.
 */
#include "foundation/Localized.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QMutex>
#include <QRegularExpression>

#include <charconv>
#include <cmath>

namespace vq::foundation {

namespace {

// Works even without a table: lookUp() then returns the key, which is already text in this
// language.
const QString kFallbackLanguage = QStringLiteral("zh-Hans");
const QString kTableFolder = QStringLiteral(":/i18n");

// The shipped tables, read once from the resources (":/i18n/<unit>/<language>.json", JSON objects
// from key to translation), plus tables tests install.
struct Tables {
    // Guards all the other fields, including the remembered language choice.
    QMutex mutex;
    bool loaded = false;
    QHash<QString, QHash<QString, QString>> byLanguage;
    std::optional<QStringList> uiLanguagesOverride;
    std::optional<QStringList> lastWanted; // the user languages preferredLocalization() last saw
    QString lastPreferred;
};

Tables& tables()
{
    static Tables t;
    return t;
}

// A file that cannot be opened or parsed gives an empty table, and values that are not strings are
// skipped; such keys later read as themselves.
QHash<QString, QString> readTable(const QString& path)
{
    QHash<QString, QString> table;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return table;
    }
    const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.value().isString()) {
            table.insert(it.key(), it.value().toString());
        }
    }
    return table;
}

// Call with tables().mutex held.
void loadTablesLocked(Tables& t)
{
    if (t.loaded) {
        return;
    }
    // Set before the scan, so the resources are walked once even if nothing is found there.
    t.loaded = true;
    // Each unit ships its own part of a language's table (":/i18n/<unit>/<language>.json");
    // the parts of one language are merged.
    QHash<QString, QHash<QString, QString>> shipped;
    QDirIterator it(kTableFolder, {QStringLiteral("*.json")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The file name alone names the language: "zh-Hant.json" from two different folders fills
        // the same "zh-Hant" table.
        QHash<QString, QString>& table = shipped[QFileInfo(path).completeBaseName()];
        // When two parts hold the same key, the one read later wins.
        table.insert(readTable(path));
    }
    for (auto shippedTable = shipped.begin(); shippedTable != shipped.end(); ++shippedTable) {
        if (!t.byLanguage.contains(shippedTable.key())) {
            t.byLanguage.insert(shippedTable.key(), shippedTable.value());
        }
    }
}

// The table that serves a user language such as "en-US", "zh-CN" or "de_DE", among those there are.
std::optional<QString> matchLanguage(QString wanted, const QList<QString>& available)
{
    wanted.replace(QLatin1Char('_'), QLatin1Char('-'));
    // An exact match comes first and is case-sensitive; the steps after it compare in lower case.
    if (available.contains(wanted)) {
        return wanted;
    }
    const QString lower = wanted.toLower();
    // Chinese is matched by script, not by base language: "zh-HK" and "zh-Hant-SG" lead to
    // "zh-Hant", while "zh-CN" and plain "zh" lead to "zh-Hans".
    if (lower == QLatin1String("zh") || lower.startsWith(QLatin1String("zh-"))) {
        const bool traditional = lower.contains(QLatin1String("hant")) || lower.endsWith(QLatin1String("-tw"))
            || lower.endsWith(QLatin1String("-hk")) || lower.endsWith(QLatin1String("-mo"));
        const QString script = traditional ? QStringLiteral("zh-Hant") : kFallbackLanguage;
        // The fallback language is accepted without a table. A missing "zh-Hant" gives no match
        // instead, so the caller goes on to the user's next language.
        if (script == kFallbackLanguage || available.contains(script)) {
            return script;
        }
        return std::nullopt;
    }
    // Drops script and region: "de_DE" has become "de-DE" and now looks for "de". Only a table
    // named by the bare language matches, so a "pt-BR" table does not serve "pt-PT".
    const QString base = lower.section(QLatin1Char('-'), 0, 0);
    for (const QString& language : available) {
        if (language.toLower() == base) {
            return language;
        }
    }
    return std::nullopt;
}

// Templates of one language at a time, stored with their placeholders unfilled, so calls with
// different arguments share an entry. A key without a translation is cached too, as its own text.
struct Cache {
    QMutex mutex;
    QString language; // empty at start, so the first call records one
    QHash<QString, QString> templates;
    Cache() { templates.reserve(512); }
};

Cache& cache()
{
    static Cache c;
    return c;
}

// Falls back to the key both when the language has no table and when the table lacks the key.
QString lookUp(const QString& language, const QString& key)
{
    Tables& t = tables();
    QMutexLocker lock(&t.mutex);
    loadTablesLocked(t);
    const auto table = t.byLanguage.constFind(language);
    if (table == t.byLanguage.constEnd()) {
        return key;
    }
    return table->value(key, key);
}

QString describeDouble(double value)
{
    if (std::isnan(value)) {
        return QStringLiteral("nan");
    }
    if (std::isinf(value)) {
        return value > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    }
    // Shortest round-trip digits and exponent, laid out positionally for moderate exponents and
    // as d.ddde±XX otherwise; a whole number still shows ".0".
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const QString scientific = QString::fromLatin1(buffer, result.ptr - buffer);
    const qsizetype e = scientific.indexOf(QLatin1Char('e'));
    QString mantissa = scientific.left(e);
    // Reads the signed exponent after the "e", such as "+03" or "-02".
    const int exponent = scientific.mid(e + 1).toInt();
    const bool negative = mantissa.startsWith(QLatin1Char('-'));
    if (negative) {
        mantissa.remove(0, 1);
    }
    QString digits = mantissa;
    digits.remove(QLatin1Char('.'));
    QString text;
    // The bounds are those of the exponent: 0.0001 has -4 and stays positional, 0.00001 has -5 and
    // becomes "1e-05", and 1e16 becomes "1e+16".
    if (exponent >= 16 || exponent < -4) {
        text = digits.left(1);
        if (digits.size() > 1) {
            text += QLatin1Char('.') + digits.mid(1);
        }
        text += QLatin1String(exponent < 0 ? "e-" : "e+")
            + QStringLiteral("%1").arg(std::abs(exponent), 2, 10, QLatin1Char('0'));
    } else if (exponent < 0) {
        // For 0.05 the digits are "5" and the exponent is -2, so one zero goes between "0." and
        // the digits.
        text = QStringLiteral("0.") + QString(-exponent - 1, QLatin1Char('0')) + digits;
    } else {
        // 1440 arrives as "1.44e+03": digits "144", four integer digits, hence one padding zero
        // and "1440.0". With 14.4 the exponent is 1, and the point goes after the second digit.
        const int integerDigits = exponent + 1;
        if (digits.size() <= integerDigits) {
            text = digits + QString(integerDigits - digits.size(), QLatin1Char('0')) + QStringLiteral(".0");
        } else {
            text = digits.left(integerDigits) + QLatin1Char('.') + digits.mid(integerDigits);
        }
    }
    return negative ? QLatin1Char('-') + text : text;
}

QString describeFloat(float value)
{
    if (!std::isfinite(value)) {
        return describeDouble(value);
    }
    // The shortest digits of the float itself (0.1f reads 0.1), then laid out like a double.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    double reparsed = 0;
    // Parses the float's short digits as a double. Widening 0.1f directly would bring out digits
    // such as 0.10000000149011612.
    std::from_chars(buffer, result.ptr, reparsed);
    return describeDouble(reparsed);
}

// Makes a single pass over the original text, so a "{1}" that arrives inside an argument is
// inserted literally and not filled again.
QString fillPlaceholders(const QString& text, const QVariantList& args)
{
    static const QRegularExpression pattern(QStringLiteral("\\{([0-9]+)\\}"));
    QString result;
    qsizetype last = 0;
    auto it = pattern.globalMatch(text);
    while (it.hasNext()) {
        const auto match = it.next();
        result += QStringView(text).mid(last, match.capturedStart() - last);
        bool ok = false;
        const qlonglong index = match.captured(1).toLongLong(&ok);
        // A number too large for qlonglong clears ok, and the placeholder is then kept as written,
        // like one beyond the argument list.
        if (ok && index < args.size()) {
            result += describeArgument(args.at(index));
        } else {
            result += match.captured(0);
        }
        last = match.capturedEnd();
    }
    result += QStringView(text).mid(last);
    return result;
}

} // namespace

QString describeArgument(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Double:
        return describeDouble(value.toDouble());
    case QMetaType::Float:
        return describeFloat(value.toFloat());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::SChar:
        return QString::number(value.toLongLong());
    // Unsigned types go through the unsigned conversion, so values above the signed range do not
    // turn negative.
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return QString::number(value.toULongLong());
    default:
        return value.toString();
    }
}

QString preferredLocalization()
{
    Tables& t = tables();
    QMutexLocker lock(&t.mutex);
    loadTablesLocked(t);
    const QStringList wanted = t.uiLanguagesOverride ? *t.uiLanguagesOverride : QLocale::system().uiLanguages();
    // Asked on every lookup: remember the answer for the last list of user languages.
    if (t.lastWanted && *t.lastWanted == wanted) {
        return t.lastPreferred;
    }
    const QList<QString> available = t.byLanguage.keys();
    QString preferred = kFallbackLanguage;
    // The user's order decides: with "fr-FR, en-US" wanted and only "en" and "zh-Hans" tables
    // there, "fr-FR" finds nothing and "en" is chosen.
    for (const QString& language : wanted) {
        if (const auto match = matchLanguage(language, available)) {
            preferred = *match;
            break;
        }
    }
    t.lastWanted = wanted;
    t.lastPreferred = preferred;
    return preferred;
}

QString localized(const QString& key, const QVariantList& args)
{
    const QString language = preferredLocalization();
    Cache& c = cache();
    QString text;
    bool cached = false;
    {
        QMutexLocker lock(&c.mutex);
        // The cache holds one language only, so a change of language empties it before the key is
        // sought.
        if (language != c.language) {
            c.language = language;
            c.templates.clear();
            c.templates.reserve(512);
        }
        const auto it = c.templates.constFind(key);
        if (it != c.templates.constEnd()) {
            text = *it;
            cached = true;
        }
    }
    // The lookup runs with the cache mutex released, because lookUp() takes the table mutex and
    // installLocalizationTableForTesting() takes the two in the order table, then cache. Two
    // threads may both look up the same key, which merely inserts it twice.
    if (!cached) {
        text = lookUp(language, key);
        QMutexLocker lock(&c.mutex);
        // A language change meanwhile emptied the cache; it must not receive the old language's text.
        if (c.language == language) {
            c.templates.insert(key, text);
        }
    }
    // Without arguments the template is returned as it is, any placeholders included.
    return args.isEmpty() ? text : fillPlaceholders(text, args);
}

void overrideUILanguagesForTesting(std::optional<QStringList> languages)
{
    QMutexLocker lock(&tables().mutex);
    // The remembered choice needs no reset here: preferredLocalization() compares the list it was
    // made for with the new one.
    tables().uiLanguagesOverride = std::move(languages);
}

void installLocalizationTableForTesting(const QString& language, const QHash<QString, QString>& table)
{
    Tables& t = tables();
    QMutexLocker lock(&t.mutex);
    loadTablesLocked(t);
    // Replaces the language's whole table instead of merging, so shipped keys missing from the new
    // table read as themselves.
    t.byLanguage.insert(language, table);
    // The list of wanted languages has not changed, but the new table may now serve one of them,
    // so the choice must be made again.
    t.lastWanted.reset();
    // Texts of that language looked up before must not outlive the new table.
    QMutexLocker cacheLock(&cache().mutex);
    cache().templates.clear();
    cache().templates.reserve(512);
}

} // namespace vq::foundation
