/*
 * Checks that the texts used in the source and the translation tables agree. The tables of the
 * units are merged per language; the keys scanned from the code are held against the English
 * table, and each other language is held against English in turn. Problems are collected into
 * lists and reported together, so one run shows them all. The last test feeds the scanner a
 * sample, since the other checks are only as good as the keys it finds.
 */
#include "SourceTree.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

using namespace vq::test;

namespace {

// Problems travel with the entries, so a faulty table is reported while the entries that could be
// read are still compared.
struct Table {
    QHash<QString, QString> entries;
    QStringList problems;
};

// Every unit's table of one language (src/<unit>/i18n/<language>.json), merged as the program
// merges them.
Table mergedTable(const QString& language)
{
    Table merged;
    QHash<QString, QString> source; // key -> table that gave it
    const QString root = projectSourceDir() + QStringLiteral("/src");
    for (const QString& unit : QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString path = QStringLiteral("src/%1/i18n/%2.json").arg(unit, language);
        QFile file(projectSourceDir() + u'/' + path);
        // A unit need not have a table. A language with no file at all therefore gives an empty
        // result and no problem, which is why the callers also check sizes.
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
        if (error.error != QJsonParseError::NoError || !document.isObject()) {
            merged.problems << path + QStringLiteral(": not a JSON object (%1)").arg(error.errorString());
            continue;
        }
        const QJsonObject object = document.object();
        for (auto it = object.begin(); it != object.end(); ++it) {
            // The entry is left out of the merge as well, so its key can also be reported as
            // missing.
            if (!it.value().isString()) {
                merged.problems << path + QStringLiteral(": the entry of \"%1\" is not a string").arg(it.key());
                continue;
            }
            const QString text = it.value().toString();
            // Units may share a key if their texts are equal. When they differ, both paths are
            // reported and the later text replaces the earlier one.
            if (merged.entries.contains(it.key()) && merged.entries[it.key()] != text) {
                merged.problems
                    << QStringLiteral("\"%1\" reads differently in %2 and %3").arg(it.key(), source[it.key()], path);
            }
            merged.entries.insert(it.key(), text);
            source.insert(it.key(), path);
        }
    }
    return merged;
}

QSet<QString> placeholders(const QString& text)
{
    // Returning a set means order and repetition do not count: "{0} of {1}" and "{1}: {0}, {0}"
    // agree, while dropping {1} does not.
    static const QRegularExpression placeholder(QStringLiteral(R"(\{[0-9]+\})"));
    QSet<QString> found;
    auto it = placeholder.globalMatch(text);
    while (it.hasNext()) {
        found.insert(it.next().captured(0));
    }
    return found;
}

} // namespace

// Every text the code shows has its English entry, with the same placeholders; the tables
// themselves are well-formed and agree where two units list one key.
TEST(TextKeys, EveryKeyHasAnEnglishEntryWithTheSamePlaceholders)
{
    const Table english = mergedTable(QStringLiteral("en"));
    EXPECT_TRUE(english.problems.isEmpty()) << english.problems.join(u'\n').toStdString();

    QMap<QString, QString> keys; // key -> first use, sorted for a stable report
    QStringList built;
    for (const SourceFile& file : sourceFiles(QStringLiteral("src"))) {
        for (const TextKeyUse& use : textKeysIn(file)) {
            if (use.builtAtRunTime) {
                // Only the start of such a key is known, so it is kept out of the lookup and
                // reported on its own.
                built << QStringLiteral("%1: \"%2\" + ...").arg(use.where, use.key);
            } else if (!keys.contains(use.key)) {
                // Files come sorted by path and uses in text order, so the place kept is the first
                // in that order.
                keys.insert(use.key, use.where);
            }
        }
    }
    // Without keys the checks below would pass with nothing compared, so the test stops here.
    ASSERT_GT(keys.size(), 100) << "the scan found hardly any keys: is the source folder right?";

    QStringList missing, mismatched;
    for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
        const auto entry = english.entries.constFind(it.key());
        if (entry == english.entries.cend()) {
            missing << QStringLiteral("%1: \"%2\"").arg(it.value(), it.key());
        } else if (placeholders(*entry) != placeholders(it.key())) {
            mismatched << QStringLiteral("%1: \"%2\" -> \"%3\"").arg(it.value(), it.key(), *entry);
        }
    }
    EXPECT_TRUE(missing.isEmpty()) << missing.size() << " of " << keys.size()
                                   << " keys have no English entry (add them to the unit's i18n/en.json):\n"
                                   << missing.join(u'\n').toStdString();
    EXPECT_TRUE(mismatched.isEmpty()) << "placeholders differ:\n" << mismatched.join(u'\n').toStdString();
    EXPECT_TRUE(built.isEmpty()) << "keys built at run time (pass the variable part as a placeholder):\n"
                                 << built.join(u'\n').toStdString();
}

// Every other shipped language translates every key the English table has, and only those,
// keeping their placeholders.
TEST(TextKeys, EveryLanguageTranslatesEveryKeyWithTheSamePlaceholders)
{
    const Table english = mergedTable(QStringLiteral("en"));
    // The braces hold plain C strings, so each round builds its own QString from one.
    for (const QString language : {"zh-Hant", "ja", "de", "ko"}) {
        SCOPED_TRACE(language.toStdString());
        const Table table = mergedTable(language);
        EXPECT_TRUE(table.problems.isEmpty()) << table.problems.join(u'\n').toStdString();
        // Catches a missing or misnamed table early: with 300 English entries, a language needs at
        // least 151 to pass. The exact gaps are listed further down.
        EXPECT_GT(table.entries.size(), english.entries.size() / 2)
            << "hardly any translations: is the file name right?";
        QStringList stale, mismatched;
        for (auto it = table.entries.cbegin(); it != table.entries.cend(); ++it) {
            // A stale key gets no placeholder check. For the others the key itself is the
            // reference, not the English text, as in the test above.
            if (!english.entries.contains(it.key())) {
                stale << it.key();
            } else if (placeholders(it.value()) != placeholders(it.key())) {
                mismatched << QStringLiteral("\"%1\" -> \"%2\"").arg(it.key(), it.value());
            }
        }
        QStringList missing;
        for (auto it = english.entries.cbegin(); it != english.entries.cend(); ++it) {
            if (!table.entries.contains(it.key())) {
                missing << it.key();
            }
        }
        // QHash iterates in no fixed order, so the list is sorted for a stable report.
        missing.sort();
        EXPECT_TRUE(missing.isEmpty()) << missing.size() << " keys have no entry in this language:\n"
                                       << missing.join(u'\n').toStdString();
        EXPECT_TRUE(stale.isEmpty()) << "translations of keys the program no longer has:\n"
                                     << stale.join(u'\n').toStdString();
        EXPECT_TRUE(mismatched.isEmpty()) << "placeholders differ:\n" << mismatched.join(u'\n').toStdString();
    }
}

// The scanner on the shapes the code uses; a key it misses is a key the check never sees.
TEST(TextKeys, TheScannerReadsEveryShapeOfKeyAndSkipsComments)
{
    const SourceFile file{QStringLiteral("src/x/X.cpp"), withoutComments(QString::fromUtf8(R"cpp(
        // localized(QStringLiteral("注释里"));
        /* localized("块注释里") */
        const QString url = "http://example.org"; localized(QStringLiteral("一"));
        localized(u"二");
        localized(
            QStringLiteral("三{0}，"
                           "续\n"), {1});
        row(textKey("四"), textKey("五"));
        localized(QString::fromUtf8(title)); localized(QStringLiteral("七") + digit); localized("八" + name);
        QString localized(const QString& key);
        const char c = '"'; localized(R"x(六")x");
    )cpp"))};
    QStringList keys, lines, built;
    // The call with title and the declaration hold no literal, so neither adds to the lists.
    for (const TextKeyUse& use : textKeysIn(file)) {
        (use.builtAtRunTime ? built : keys) << use.key;
        lines << use.where.section(u':', 1);
    }
    // The sample is a raw literal, so its \n reaches the scanner as two characters and is decoded
    // to the line break expected here; the two adjacent pieces are joined into one key.
    EXPECT_EQ(keys, (QStringList{"一", "二", "三{0}，续\n", "四", "五", "六\""}));
    EXPECT_EQ(built, (QStringList{"七", "八"}));
    EXPECT_EQ(lines, (QStringList{"4", "5", "6", "9", "9", "10", "10", "12"}));
}
