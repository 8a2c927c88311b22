// The shell reaches the other units' controllers through the ports of app/ShellPorts.h only: a
// cast from a port back to the class behind it would tie the shell, or a test of it, to that class
// again. Whoever builds the class keeps it typed instead.
#include "SourceTree.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

using namespace vq::test;

namespace {

// The direct bases named in a class head's base list (": public A, private ns::B").
QStringList basesOf(const QString& baseList)
{
    static const QRegularExpression name(QStringLiteral(R"((\w+)\s*$)"));
    QStringList bases;
    for (const QString& base : baseList.split(u',')) {
        const auto match = name.match(base.trimmed());
        if (match.hasMatch()) {
            bases.append(match.captured(1));
        }
    }
    return bases;
}

// The interfaces declared in the ports header, and the interfaces they extend (the island port is
// also the timed capture's island).
QSet<QString> portNames(const QString& header)
{
    static const QRegularExpression declaration(QStringLiteral(R"(\bclass\s+(\w+Port)\b\s*(?::([^;{]*))?\{)"));
    QSet<QString> names;
    for (auto it = declaration.globalMatch(header); it.hasNext();) {
        const auto match = it.next();
        names.insert(match.captured(1));
        for (const QString& base : basesOf(match.captured(2))) {
            names.insert(base);
        }
    }
    return names;
}

// The classes that implement one of the ports (directly), in any of the files.
QSet<QString> implementations(const QList<SourceFile>& files, const QSet<QString>& ports)
{
    static const QRegularExpression derived(QStringLiteral(R"(\b(?:class|struct)\s+(\w+)\s*(?:final\s*)?:([^{;]*)\{)"));
    QSet<QString> names;
    for (const SourceFile& file : files) {
        for (auto it = derived.globalMatch(file.text); it.hasNext();) {
            const auto match = it.next();
            for (const QString& base : basesOf(match.captured(2))) {
                if (ports.contains(base)) {
                    names.insert(match.captured(1));
                }
            }
        }
    }
    return names;
}

// The shell and every test, but not these checks, whose own fixtures show the casts they look for.
QList<SourceFile> shellAndTests()
{
    QList<SourceFile> files = sourceFiles(QStringLiteral("src/app"));
    for (const SourceFile& file : sourceFiles(QStringLiteral("tests"))) {
        if (!file.path.startsWith(QLatin1String("tests/codebase/"))) {
            files.append(file);
        }
    }
    return files;
}

// "path:line" of every dynamic_cast or static_cast to one of the classes.
QStringList castsTo(const SourceFile& file, const QSet<QString>& classes)
{
    static const QRegularExpression cast(
        QStringLiteral(R"(\b(?:dynamic_cast|static_cast)\s*<\s*(?:const\s+)?(?:\w+::)*(\w+)\s*[*&])"));
    QStringList found;
    for (auto it = cast.globalMatch(file.text); it.hasNext();) {
        const auto match = it.next();
        if (classes.contains(match.captured(1))) {
            found.append(QStringLiteral("%1:%2").arg(file.path).arg(lineAt(file.text, match.capturedStart())));
        }
    }
    return found;
}

} // namespace

TEST(PortCasts, TheCheckFindsACastBackToTheClassBehindAPort)
{
    const QSet<QString> ports =
        portNames(QStringLiteral("class ShelfPort {\npublic:\n};\nclass IslandPort : public ns::TimedIsland {};"));
    EXPECT_EQ(
        ports,
        (QSet<QString>{QStringLiteral("ShelfPort"), QStringLiteral("IslandPort"), QStringLiteral("TimedIsland")}));
    const QList<SourceFile> files{
        {QStringLiteral("src/app/A.h"), QStringLiteral("class Adapter final : public QObject, public ShelfPort {\n};")},
        {QStringLiteral("src/app/T.h"), QStringLiteral("class TimedWiring final : public vq::TimedIsland {\n};")},
        {QStringLiteral("tests/app/F.cpp"),
         QStringLiteral("struct FakeIsland : IslandPort {\n};\nclass Other : public QObject {};")},
    };
    const QSet<QString> concrete = implementations(files, ports);
    ASSERT_EQ(concrete,
              (QSet<QString>{QStringLiteral("Adapter"), QStringLiteral("TimedWiring"), QStringLiteral("FakeIsland")}));
    const SourceFile use{
        QStringLiteral("tests/app/B.cpp"),
        QStringLiteral("auto* a = static_cast<Adapter*>(p);\nauto& b = dynamic_cast<const vq::FakeIsland&>(*p);\n"
                       "auto c = static_cast<int>(d);\nauto* o = qobject_cast<Other*>(q);")};
    EXPECT_EQ(castsTo(use, concrete),
              (QStringList{QStringLiteral("tests/app/B.cpp:1"), QStringLiteral("tests/app/B.cpp:2")}));
}

TEST(PortCasts, NeitherTheShellNorATestCastsAPortBackToItsClass)
{
    const QList<SourceFile> files = shellAndTests();
    QString header;
    for (const SourceFile& file : files) {
        if (file.path == QLatin1String("src/app/ShellPorts.h")) {
            header = file.text;
        }
    }
    const QSet<QString> ports = portNames(header);
    ASSERT_FALSE(ports.isEmpty()) << "no ports found in src/app/ShellPorts.h";
    const QSet<QString> concrete = implementations(files, ports);
    ASSERT_TRUE(concrete.contains(QStringLiteral("IslandWiring"))) << "the scan missed the island's wiring";
    QStringList found;
    for (const SourceFile& file : files) {
        found += castsTo(file, concrete);
    }
    EXPECT_TRUE(found.isEmpty()) << "a port cast back to its class: " << found.join(QStringLiteral(", ")).toStdString();
}
