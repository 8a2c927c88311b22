// Each preference key is spelled once, in the table of the unit that owns it; everyone else names
// the table's entry, so a renamed or retired key cannot leave a stale copy behind.
#include "SourceTree.h"

#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

using namespace vq::test;

namespace {

// The keys a file's tables declare: a Setting's key, or a QString constant named after a key
// (or any QString constant of a *Settings.h table), with where each is declared.
QMap<QString, QString> declaredKeys(const SourceFile& file)
{
    static const QRegularExpression setting(
        QStringLiteral(R"(\bSetting<[^;{}]*>\s+\w+\s*\{\s*(?:QStringLiteral\s*\()?)"));
    static const QRegularExpression keyConstant(
        QStringLiteral(R"(\bconst\s+QString\s+(?:\w+::)*(\w+)\s*=\s*QStringLiteral\s*\()"));
    const bool settingsTable = file.path.endsWith(QLatin1String("Settings.h"));
    QMap<QString, QString> keys;
    const auto add = [&](qsizetype offset) {
        if (const auto key = stringLiteralAt(file.text, offset)) {
            keys.insert(*key, QStringLiteral("%1:%2").arg(file.path).arg(lineAt(file.text, offset)));
        }
    };
    for (auto it = setting.globalMatch(file.text); it.hasNext();) {
        add(it.next().capturedEnd());
    }
    for (auto it = keyConstant.globalMatch(file.text); it.hasNext();) {
        const auto match = it.next();
        if (settingsTable || match.captured(1).contains(QLatin1String("Key"))) {
            add(match.capturedEnd());
        }
    }
    return keys;
}

// "path:line" of every place the key is written as a literal.
QStringList spellings(const QList<SourceFile>& files, const QString& key)
{
    const QString quoted = QLatin1Char('"') + key + QLatin1Char('"');
    QStringList found;
    for (const SourceFile& file : files) {
        for (qsizetype at = file.text.indexOf(quoted); at >= 0; at = file.text.indexOf(quoted, at + 1)) {
            found.append(QStringLiteral("%1:%2").arg(file.path).arg(lineAt(file.text, at)));
        }
    }
    return found;
}

// The toolbar's buttons of the same names (and the editor's mode tables and the watermark mode
// that dispatch them) are identifiers, not preferences.
bool isToolIdentifier(const QString& key, const QString& where)
{
    static const QSet<QString> shared{QStringLiteral("wmMargin"), QStringLiteral("wmLogo"), QStringLiteral("wmColor")};
    const bool toolbar = where.startsWith(QLatin1String("src/skin/toolbar/"))
        && !where.startsWith(QLatin1String("src/skin/toolbar/SliderSettings.h"));
    return shared.contains(key)
        && (toolbar || where.startsWith(QLatin1String("src/editor/window/EditorModes.cpp"))
            || where.startsWith(QLatin1String("src/editor/watermark/WatermarkMode.cpp"))
            || where.startsWith(QLatin1String("src/editor/window/Editor.cpp")));
}

} // namespace

TEST(PreferenceKeys, TheCheckFindsTheTablesKeysAndASecondSpelling)
{
    const QList<SourceFile> files{
        {QStringLiteral("src/a/ASettings.h"),
         QStringLiteral("struct A {\n static inline const platform::Setting<bool> on{QStringLiteral(\"a.on\"), true};\n"
                        " static inline const QString rect = QStringLiteral(\"a.rect\");\n};\n"
                        "inline const Setting<std::optional<int>> kLimit{\"a.limit\", 3, 1, 9};")},
        {QStringLiteral("src/b/B.cpp"),
         QStringLiteral("const QString kBFolderKey = QStringLiteral(\"b.folder\");\n"
                        "const QString label = QStringLiteral(\"not a key\");\n"
                        "read(\"a.on\");")},
    };
    QMap<QString, QString> keys = declaredKeys(files[0]);
    keys.insert(declaredKeys(files[1]));
    EXPECT_EQ(keys.keys(), (QStringList{"a.limit", "a.on", "a.rect", "b.folder"}));
    EXPECT_EQ(keys.value("a.rect"), "src/a/ASettings.h:3");
    EXPECT_EQ(spellings(files, "a.on"), (QStringList{"src/a/ASettings.h:2", "src/b/B.cpp:3"}));
    EXPECT_EQ(spellings(files, "a.limit"), QStringList{"src/a/ASettings.h:5"});
}

TEST(PreferenceKeys, EachKeyIsSpelledOnlyInItsTable)
{
    const QList<SourceFile> files = sourceFiles(QStringLiteral("src"));
    QMap<QString, QString> keys;
    for (const SourceFile& file : files) {
        const QMap<QString, QString> declared = declaredKeys(file);
        for (auto it = declared.begin(); it != declared.end(); ++it) {
            EXPECT_FALSE(keys.contains(it.key()))
                << it.key().toStdString() << " is declared at " << keys.value(it.key()).toStdString() << " and "
                << it.value().toStdString();
            keys.insert(it.key(), it.value());
        }
    }
    // The tables are found at all: the shelf's, the shell's and a foundation key among them.
    for (const char* known :
         {"filmShelfEnabled", "vorQuell.airDropAutoShelf", "screenshotSaveFolder", "recordingQuality"}) {
        EXPECT_TRUE(keys.contains(QLatin1String(known))) << known;
    }
    for (auto it = keys.begin(); it != keys.end(); ++it) {
        QStringList others;
        for (const QString& where : spellings(files, it.key())) {
            if (where != it.value() && !isToolIdentifier(it.key(), where)) {
                others.append(where);
            }
        }
        EXPECT_TRUE(others.isEmpty()) << it.key().toStdString() << " (table " << it.value().toStdString()
                                      << ") is spelled again at " << others.join(", ").toStdString();
    }
}
