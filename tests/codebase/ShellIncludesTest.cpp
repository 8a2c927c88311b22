// The shell's collaborators are handed their siblings by whoever builds them: none reaches the
// shell itself, and no class includes the class that owns it.
#include "SourceTree.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

using namespace vq::test;

namespace {

const QRegularExpression& includeOfApp()
{
    static const QRegularExpression include(QStringLiteral(R"re(^\s*#\s*include\s*"(app/[^"]+)\.h")re"),
                                            QRegularExpression::MultilineOption);
    return include;
}

// "src/app/shortcuts/X.cpp" -> "app/shortcuts/X": a class's header and source are one node.
QString nodeOf(const QString& path)
{
    return path.mid(4).section(u'.', 0, 0);
}

} // namespace

TEST(ShellIncludes, OnlyTheShellAndItsOwnerIncludeIt)
{
    const QSet<QString> allowed = {QStringLiteral("src/app/PirkApp.cpp"), QStringLiteral("src/app/ProgramEntry.cpp")};
    for (const SourceFile& file : sourceFiles(QStringLiteral("src/app"))) {
        auto matches = includeOfApp().globalMatch(file.text);
        while (matches.hasNext()) {
            const auto match = matches.next();
            EXPECT_TRUE(match.captured(1) != QLatin1String("app/PirkApp") || allowed.contains(file.path))
                << file.path.toStdString() << ":" << lineAt(file.text, match.capturedStart()) << " includes the shell";
        }
    }
}

TEST(ShellIncludes, NoClassIncludesTheClassThatOwnsIt)
{
    const QList<SourceFile> files = sourceFiles(QStringLiteral("src/app"));
    // Each class of the unit by name, and what each node includes.
    QHash<QString, QString> nodeOfClass;
    QHash<QString, QSet<QString>> includes;
    for (const SourceFile& file : files) {
        if (file.path.endsWith(QLatin1String(".h"))) {
            nodeOfClass.insert(file.path.section(u'/', -1).section(u'.', 0, 0), nodeOf(file.path));
        }
        auto matches = includeOfApp().globalMatch(file.text);
        while (matches.hasNext()) {
            includes[nodeOf(file.path)].insert(matches.next().captured(1));
        }
    }
    // A member held by value or by unique_ptr is owned.
    static const QRegularExpression member(
        QStringLiteral(R"re(^\s*(?:std::unique_ptr<\s*(?:vq::)?([A-Z]\w*)\s*>|([A-Z]\w*))\s+m_\w+\s*(?:[;{=]))re"),
        QRegularExpression::MultilineOption);
    int owned = 0;
    for (const SourceFile& file : files) {
        if (!file.path.endsWith(QLatin1String(".h"))) {
            continue;
        }
        const QString owner = nodeOf(file.path);
        auto matches = member.globalMatch(file.text);
        while (matches.hasNext()) {
            const auto match = matches.next();
            const QString type = match.captured(1).isEmpty() ? match.captured(2) : match.captured(1);
            const QString node = nodeOfClass.value(type);
            if (node.isEmpty() || node == owner) {
                continue;
            }
            ++owned;
            EXPECT_FALSE(includes.value(node).contains(owner))
                << node.toStdString() << " includes " << owner.toStdString() << ", which owns it";
        }
    }
    EXPECT_GT(owned, 20) << "the shell's collaborators are found as members";
}
