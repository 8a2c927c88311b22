#include "SourceTree.h"
#include "support/RealHomeGuard.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vq::test;

// Every GoogleTest program takes its main() from tests/support/TestMain.cpp, which runs it in a
// private home on the fake platform: a test file with a main() of its own, or a program linked
// to GoogleTest's main, would run in the real home of whoever starts it.
TEST(TestHomes, EveryTestProgramStartsFromTheSharedMain)
{
    static const QRegularExpression test(QStringLiteral(R"(\bTEST(_F|_P)?\s*\()"));
    static const QRegularExpression main(QStringLiteral(R"(\bint\s+main\s*\()"));
    QStringList problems;
    for (const SourceFile& file : sourceFiles(QStringLiteral("tests"))) {
        if (file.text.contains(test) && file.text.contains(main) && file.path != u"tests/support/TestMain.cpp") {
            problems << file.path + QStringLiteral(": a test file with its own main()");
        }
    }
    static const QRegularExpression ownMain(QStringLiteral(R"(\b(GTest::(gtest_main|gmock_main|Main)|gtest_main|gmock_main)\b)"));
    for (const QString& folder : {QStringLiteral("tests"), QStringLiteral("cmake"), QStringLiteral("bench")}) {
        QDirIterator it(projectSourceDir() + u'/' + folder, {QStringLiteral("CMakeLists.txt"), QStringLiteral("*.cmake")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile cmake(it.next());
            if (cmake.open(QIODevice::ReadOnly) && QString::fromUtf8(cmake.readAll()).contains(ownMain)) {
                problems << cmake.fileName().mid(projectSourceDir().size() + 1) + QStringLiteral(": links GoogleTest's own main");
            }
        }
    }
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}

// Test commands without a main of ours go through vorquell_private_home_test (or the e2e harness
// built on it): an add_test of its own would run in the real home.
TEST(TestHomes, EveryTestCommandRunsInAPrivateHome)
{
    static const QRegularExpression addTest(QStringLiteral(R"(^\s*add_test\s*\()"), QRegularExpression::MultilineOption);
    QStringList problems;
    QDirIterator it(projectSourceDir() + QStringLiteral("/tests"), {QStringLiteral("CMakeLists.txt")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile cmake(it.next());
        if (cmake.open(QIODevice::ReadOnly) && QString::fromUtf8(cmake.readAll()).contains(addTest)) {
            problems << cmake.fileName().mid(projectSourceDir().size() + 1);
        }
    }
    EXPECT_TRUE(problems.isEmpty()) << "add_test outside the private home: " << problems.join(u' ').toStdString();
}

// The guard of the real home reports the program's folders that appeared since its mark, and
// nothing that was there before or that is not the program's.
TEST(TestHomes, TheRealHomeGuardNamesWhatATestCreated)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QDir root(home.path());
    ASSERT_TRUE(root.mkpath(QStringLiteral(".config/vorquell")));
    RealHomeGuard guard({home.path()});
    ASSERT_TRUE(root.mkpath(QStringLiteral(".local/share/Vorquell/FilmShelf")));
    ASSERT_TRUE(root.mkpath(QStringLiteral(".local/share/other-program")));
    ASSERT_TRUE(root.mkpath(QStringLiteral(".config/vorquell/more")));
    EXPECT_EQ(guard.created(), QStringList{root.filePath(QStringLiteral(".local/share/Vorquell"))});
    guard.mark();
    EXPECT_TRUE(guard.created().isEmpty()) << "a new mark takes what exists as the start";
}
