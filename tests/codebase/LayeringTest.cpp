#include "SourceTree.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

using namespace vq::test;

namespace {

// The units and their levels: a unit reaches only units of a lower level, or itself. This table
// is the one place the order is written down; a unit that does not exist yet has no files.
const QHash<QString, int>& unitLevels()
{
    static const QHash<QString, int> levels = {
        {"platform", 0},  {"foundation", 1},  {"skin", 2},       {"inspection", 3}, {"scroll", 3},
        {"stitching", 3}, {"annotations", 3}, {"support", 3},    {"shelf", 4},      {"island", 4},
        {"editor", 4},    {"capture", 5},     {"comparison", 5}, {"recording", 5},  {"app", 6},
    };
    return levels;
}

// Why unit may not reach target, or nothing when it may.
std::optional<QString> layeringProblem(const QString& unit, const QString& target)
{
    const int from = unitLevels().value(unit, -1);
    const int to = unitLevels().value(target, -1);
    if (to < 0 || unit == target || to < from) {
        return std::nullopt;
    }
    return QStringLiteral("%1 (level %2) reaches %3 (level %4)").arg(unit).arg(from).arg(target).arg(to);
}

QString unitOf(const QString& path)
{
    return path.section(u'/', 1, 1); // "src/<unit>/..."
}

// The order of a unit's folders, lowest first: a file in one reaches only the unit's own files,
// its own folder and the folders before it. A unit without an order here is not checked inside.
const QHash<QString, QStringList>& folderOrders()
{
    static const QHash<QString, QStringList> orders = {
        {"shelf", {"store", "import", "views", "controller"}},
    };
    return orders;
}

// Why a file at "unit/<from>" may not include "unit/<to>" ("" for the unit's own top folder).
std::optional<QString> folderProblem(const QString& unit, const QString& from, const QString& to)
{
    const QStringList order = folderOrders().value(unit);
    if (order.isEmpty() || to.isEmpty() || from == to) {
        return std::nullopt;
    }
    const qsizetype fromPlace = order.indexOf(from);
    const qsizetype toPlace = order.indexOf(to);
    if (fromPlace >= 0 && toPlace >= 0 && toPlace < fromPlace) {
        return std::nullopt;
    }
    return QStringLiteral("%1/%2 reaches %1/%3").arg(unit, from.isEmpty() ? QStringLiteral("(top)") : from, to);
}

// The folder of a path directly below its unit ("" for a file at the unit's top, or a header).
QString folderOf(const QString& pathInUnit)
{
    const QStringList parts = pathInUnit.split(u'/');
    return parts.size() > 1 ? parts.first() : QString();
}

// The includes in a folder cycle that was there when this check came, each as "unit/from>to"; a
// new cycle fails the check. The editor's inspection reads the window's modes and viewport, and
// the window holds the inspection.
const QSet<QString>& knownFolderCycles()
{
    static const QSet<QString> known = {QStringLiteral("editor/inspect>window"),
                                        QStringLiteral("editor/window>inspect")};
    return known;
}

// The includes that lie on a cycle between folders of one unit, each as "from>to": given each
// folder's included folders, an include whose target leads back to its source. The unit's top
// folder ("") takes no part: its shared files sit beside every folder and reach into them.
QStringList folderCycles(const QHash<QString, QSet<QString>>& edges)
{
    const auto reaches = [&](const QString& start, const QString& goal) {
        QSet<QString> seen{start};
        QStringList todo{start};
        while (!todo.isEmpty()) {
            const QString at = todo.takeLast();
            if (at == goal) {
                return true;
            }
            for (const QString& next : edges.value(at)) {
                if (!next.isEmpty() && !seen.contains(next)) {
                    seen.insert(next);
                    todo.append(next);
                }
            }
        }
        return false;
    };
    QStringList cycles;
    for (auto from = edges.cbegin(); from != edges.cend(); ++from) {
        for (const QString& to : from.value()) {
            if (!from.key().isEmpty() && !to.isEmpty() && to != from.key() && reaches(to, from.key())) {
                cycles.append(from.key() + u'>' + to);
            }
        }
    }
    cycles.sort();
    return cycles;
}

} // namespace

TEST(Layering, EverySourceFolderIsAUnitWithALevel)
{
    const QStringList folders =
        QDir(projectSourceDir() + QStringLiteral("/src")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_FALSE(folders.isEmpty());
    for (const QString& folder : folders) {
        EXPECT_TRUE(unitLevels().contains(folder))
            << "src/" << folder.toStdString() << " has no level in the layering table";
    }
}

TEST(Layering, UnitsIncludeOnlyLowerUnitsOrThemselves)
{
    static const QRegularExpression include(QStringLiteral(R"(^\s*#\s*include\s*"([A-Za-z0-9_]+)/)"),
                                            QRegularExpression::MultilineOption);
    QStringList problems;
    int includes = 0;
    for (const SourceFile& file : sourceFiles(QStringLiteral("src"))) {
        auto it = include.globalMatch(file.text);
        while (it.hasNext()) {
            const auto match = it.next();
            ++includes;
            if (const auto problem = layeringProblem(unitOf(file.path), match.captured(1))) {
                problems << QStringLiteral("%1:%2: %3")
                                .arg(file.path)
                                .arg(lineAt(file.text, match.capturedStart()))
                                .arg(*problem);
            }
        }
    }
    EXPECT_GT(includes, 100) << "the scan found hardly any includes: is the source folder right?";
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}

TEST(Layering, UnitFoldersIncludeOnlyLowerFoldersOfTheirUnit)
{
    static const QRegularExpression include(QStringLiteral(R"re(^\s*#\s*include\s*"([A-Za-z0-9_]+)/([^"]+)")re"),
                                            QRegularExpression::MultilineOption);
    QStringList problems;
    for (auto unit = folderOrders().cbegin(); unit != folderOrders().cend(); ++unit) {
        for (const QString& folder : QDir(projectSourceDir() + QStringLiteral("/src/") + unit.key())
                                         .entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            EXPECT_TRUE(unit.value().contains(folder) || folder == QStringLiteral("i18n"))
                << "src/" << unit.key().toStdString() << '/' << folder.toStdString()
                << " has no place in its unit's order";
        }
        for (const SourceFile& file : sourceFiles(QStringLiteral("src/") + unit.key())) {
            const QString from = folderOf(file.path.section(u'/', 2));
            auto it = include.globalMatch(file.text);
            while (it.hasNext()) {
                const auto match = it.next();
                if (match.captured(1) != unit.key()) {
                    continue;
                }
                if (const auto problem = folderProblem(unit.key(), from, folderOf(match.captured(2)))) {
                    problems << QStringLiteral("%1:%2: %3")
                                    .arg(file.path)
                                    .arg(lineAt(file.text, match.capturedStart()))
                                    .arg(*problem);
                }
            }
        }
    }
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}

// Every unit, ordered or not: no two of its folders include each other, directly or round a ring,
// so that none of them can be built or understood without the other.
TEST(Layering, NoUnitsFoldersIncludeEachOther)
{
    static const QRegularExpression include(QStringLiteral(R"re(^\s*#\s*include\s*"([A-Za-z0-9_]+)/([^"]+)")re"),
                                            QRegularExpression::MultilineOption);
    QHash<QString, QHash<QString, QSet<QString>>> edges; // unit -> folder -> included folders
    for (const SourceFile& file : sourceFiles(QStringLiteral("src"))) {
        const QString unit = unitOf(file.path);
        const QString from = folderOf(file.path.section(u'/', 2));
        for (auto it = include.globalMatch(file.text); it.hasNext();) {
            const auto match = it.next();
            if (match.captured(1) == unit) {
                edges[unit][from].insert(folderOf(match.captured(2)));
            }
        }
    }
    QStringList problems;
    for (auto unit = edges.cbegin(); unit != edges.cend(); ++unit) {
        for (const QString& edge : folderCycles(unit.value())) {
            const QString named = unit.key() + u'/' + edge;
            if (!knownFolderCycles().contains(named)) {
                problems << named;
            }
        }
    }
    EXPECT_TRUE(problems.isEmpty()) << "folders that include each other: "
                                    << problems.join(QStringLiteral(", ")).toStdString();
}

TEST(Layering, UnitsLinkOnlyLowerUnits)
{
    static const QRegularExpression library(QStringLiteral(R"(\bvq_([a-z]+)\b)"));
    QStringList problems;
    for (const QString& unit : unitLevels().keys()) {
        QFile file(projectSourceDir() + QStringLiteral("/src/%1/CMakeLists.txt").arg(unit));
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QString text = QString::fromUtf8(file.readAll());
        auto it = library.globalMatch(text);
        while (it.hasNext()) {
            if (const auto problem = layeringProblem(unit, it.next().captured(1))) {
                problems << QStringLiteral("src/%1/CMakeLists.txt: %2").arg(unit, *problem);
            }
        }
    }
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}

// The rule itself, on the cases that matter: down is allowed, sideways and up are not.
TEST(Layering, TheRuleAllowsOnlyDownwardsOrTheUnitItself)
{
    EXPECT_FALSE(layeringProblem("app", "platform"));
    EXPECT_FALSE(layeringProblem("skin", "skin"));
    EXPECT_FALSE(layeringProblem("capture", "shelf"));
    EXPECT_TRUE(layeringProblem("foundation", "skin"));
    EXPECT_TRUE(layeringProblem("scroll", "inspection")); // the same level
    EXPECT_TRUE(layeringProblem("platform", "foundation"));

    // Inside a unit with an order: down or the same folder, and anyone to the unit's top.
    EXPECT_FALSE(folderProblem("shelf", "import", "store"));
    EXPECT_FALSE(folderProblem("shelf", "controller", "views"));
    EXPECT_FALSE(folderProblem("shelf", "store", "store"));
    EXPECT_FALSE(folderProblem("shelf", "store", ""));
    EXPECT_TRUE(folderProblem("shelf", "store", "import"));
    EXPECT_TRUE(folderProblem("shelf", "views", "controller"));
    EXPECT_TRUE(folderProblem("shelf", "", "store")) << "the unit's top files sit below its folders";
    EXPECT_TRUE(folderProblem("shelf", "store", "unknown"));
    EXPECT_FALSE(folderProblem("capture", "selection", "window")) << "a unit without an order";

    // Cycles between folders, each include in them named; a path through the top folder makes none.
    const QHash<QString, QSet<QString>> ring{{"a", {"b"}}, {"b", {"c", ""}}, {"c", {"a"}}, {"d", {"a"}}, {"", {"d"}}};
    EXPECT_EQ(folderCycles(ring), (QStringList{"a>b", "b>c", "c>a"}));
    EXPECT_TRUE(folderCycles({{"a", {"b", ""}}, {"b", {""}}, {"", {"a"}}}).isEmpty());
}
