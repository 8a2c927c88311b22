// The shell reaches the other units' controllers through the ports of app/ShellPorts.h only: a
// cast from a port back to the class behind it would tie the shell to that class again.
#include "SourceTree.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

using namespace vq::test;

namespace {

// The interfaces declared in the ports header.
QSet<QString> portNames(const QString& header)
{
    static const QRegularExpression declaration(QStringLiteral(R"(\bclass\s+(\w+Port)\b[^;{]*\{)"));
    QSet<QString> names;
    for (auto it = declaration.globalMatch(header); it.hasNext();) {
        names.insert(it.next().captured(1));
    }
    return names;
}

// The classes that implement one of the ports (directly), in any of the files.
QSet<QString> implementations(const QList<SourceFile>& files, const QSet<QString>& ports)
{
    static const QRegularExpression derived(QStringLiteral(R"(\bclass\s+(\w+)\s*(?:final\s*)?:([^{;]*)\{)"));
    static const QRegularExpression base(QStringLiteral(R"(\bpublic\s+(\w+))"));
    QSet<QString> names;
    for (const SourceFile& file : files) {
        for (auto it = derived.globalMatch(file.text); it.hasNext();) {
            const auto match = it.next();
            for (auto bases = base.globalMatch(match.captured(2)); bases.hasNext();) {
                if (ports.contains(bases.next().captured(1))) {
                    names.insert(match.captured(1));
                }
            }
        }
    }
    return names;
}

// "path:line" of every dynamic_cast or static_cast to one of the classes.
QStringList castsTo(const SourceFile& file, const QSet<QString>& classes)
{
    static const QRegularExpression cast(QStringLiteral(R"(\b(?:dynamic_cast|static_cast)\s*<\s*(?:const\s+)?(?:\w+::)*(\w+)\s*[*&])"));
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
    const QSet<QString> ports = portNames(QStringLiteral("class ShelfPort {\npublic:\n};\nclass IslandPort : public X {};"));
    EXPECT_EQ(ports, (QSet<QString>{QStringLiteral("ShelfPort"), QStringLiteral("IslandPort")}));
    const QList<SourceFile> files{{QStringLiteral("src/app/A.h"), QStringLiteral("class Adapter final : public ShelfPort {\n};")}};
    const QSet<QString> concrete = implementations(files, ports);
    ASSERT_EQ(concrete, QSet<QString>{QStringLiteral("Adapter")});
    const SourceFile use{QStringLiteral("src/app/B.cpp"),
                         QStringLiteral("auto* a = static_cast<Adapter*>(p);\nauto& b = dynamic_cast<const vq::Adapter&>(*p);\n"
                                        "auto c = static_cast<int>(d);")};
    EXPECT_EQ(castsTo(use, concrete), (QStringList{QStringLiteral("src/app/B.cpp:1"), QStringLiteral("src/app/B.cpp:2")}));
}

TEST(PortCasts, TheShellNeverCastsAPortBackToItsClass)
{
    const QList<SourceFile> files = sourceFiles(QStringLiteral("src/app"));
    QString header;
    for (const SourceFile& file : files) {
        if (file.path == QLatin1String("src/app/ShellPorts.h")) {
            header = file.text;
        }
    }
    const QSet<QString> ports = portNames(header);
    ASSERT_FALSE(ports.isEmpty()) << "no ports found in src/app/ShellPorts.h";
    const QSet<QString> concrete = implementations(files, ports);
    ASSERT_FALSE(concrete.isEmpty());
    QStringList found;
    for (const SourceFile& file : files) {
        found += castsTo(file, concrete);
    }
    EXPECT_TRUE(found.isEmpty()) << "a port cast back to its class: " << found.join(QStringLiteral(", ")).toStdString();
}
