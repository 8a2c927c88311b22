#include "SourceTree.h"
#include "TestPlacement.h"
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
    static const QRegularExpression ownMain(
        QStringLiteral(R"(\b(GTest::(gtest_main|gmock_main|Main)|gtest_main|gmock_main)\b)"));
    for (const QString& folder : {QStringLiteral("tests"), QStringLiteral("cmake"), QStringLiteral("bench")}) {
        QDirIterator it(projectSourceDir() + u'/' + folder,
                        {QStringLiteral("CMakeLists.txt"), QStringLiteral("*.cmake")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile cmake(it.next());
            if (cmake.open(QIODevice::ReadOnly) && QString::fromUtf8(cmake.readAll()).contains(ownMain)) {
                problems << cmake.fileName().mid(projectSourceDir().size() + 1)
                        + QStringLiteral(": links GoogleTest's own main");
            }
        }
    }
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}

// Test commands without a main of ours go through vorquell_private_home_test (or the e2e harness
// built on it): an add_test of its own would run in the real home.
TEST(TestHomes, EveryTestCommandRunsInAPrivateHome)
{
    static const QRegularExpression addTest(QStringLiteral(R"(^\s*add_test\s*\()"),
                                            QRegularExpression::MultilineOption);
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

// tests/ mirrors src/: a unit's tests are found where its code is, and a test put elsewhere (or a
// folder of tests with no source folder) is named.
TEST(TestHomes, TheTestsFoldersMirrorTheSourceFolders)
{
    const QStringList problems = misplacedTests(filesBelow(QStringLiteral("src")), filesBelow(QStringLiteral("tests")));
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}

TEST(TestHomes, AMisplacedTestOrFolderIsNamed)
{
    const QStringList sources = {
        QStringLiteral("src/shelf/store/FilmIndex.h"),  QStringLiteral("src/shelf/store/FilmIndex.cpp"),
        QStringLiteral("src/shelf/views/FilmCard.cpp"), QStringLiteral("src/skin/menu/MenuLayout.h"),
        QStringLiteral("src/foundation/Pasteboard.h"),  QStringLiteral("src/shelf/import/Pasteboard.h"),
        QStringLiteral("src/editor/i18n/en.json"),
    };
    struct Case {
        const char* file;
        const char* problem; // empty: in its place
    };
    const Case cases[] = {
        {"tests/shelf/store/FilmIndexTest.cpp", ""},
        {"tests/shelf/FilmIndexTest.cpp",
         "tests/shelf/FilmIndexTest.cpp: belongs in tests/shelf/store, beside src/shelf/store/FilmIndex"},
        // Found by its .cpp alone, and from tests/ itself.
        {"tests/FilmCardTest.cpp",
         "tests/FilmCardTest.cpp: belongs in tests/shelf/views, beside src/shelf/views/FilmCard"},
        // A test of no one class may sit anywhere in a mirrored folder; so may one of a name
        // defined in two folders.
        {"tests/shelf/ShelfGesturesTest.cpp", ""},
        {"tests/shelf/PasteboardTest.cpp", ""},
        // A folder of its own, with code, a script or a CMakeLists.txt.
        {"tests/menu/MenuDrawingTest.cpp", "tests/menu: src/menu does not exist"},
        {"tests/menu/drive-menu.sh", "tests/menu: src/menu does not exist"},
        {"tests/platform/x11/CMakeLists.txt", "tests/platform/x11: src/platform/x11 does not exist"},
        {"tests/editor/i18n/Helper.h", ""},
        // Data, and the special folders.
        {"tests/shelf/fixtures/reader-spins.pdf", ""},
        {"tests/e2e/shelf/FilmIndexTest.cpp", ""},
        {"tests/codebase/TestHomesTest.cpp", ""},
        {"tests/fuzz/IntakeFuzz.cpp", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(misplacedTests(sources, {QString::fromUtf8(c.file)}).join(u'\n').toStdString(), c.problem) << c.file;
    }
    // A wrong folder is named once, however many files it holds; a test of a class there is
    // named too.
    const QStringList moved =
        misplacedTests(sources, {QStringLiteral("tests/menu/A.h"), QStringLiteral("tests/menu/MenuLayoutTest.cpp")});
    EXPECT_EQ(moved.join(u'\n').toStdString(),
              "tests/menu: src/menu does not exist\n"
              "tests/menu/MenuLayoutTest.cpp: belongs in tests/skin/menu, beside src/skin/menu/MenuLayout");
}
