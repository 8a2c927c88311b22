/*
 * Compares two lists of paths and names the test files and folders that break the mirroring of the
 * source tree. The comparison touches no disk, so it can be tried on made-up lists; the listing
 * function supplies the real ones. It first learns the source folders and where each class name
 * occurs, then checks each test path against both.
 */
#include "TestPlacement.h"

#include <QDirIterator>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include "SourceTree.h"

#include <algorithm>

namespace vq::test {

const QStringList& specialTestFolders()
{
    static const QStringList folders = {QStringLiteral("e2e"), QStringLiteral("codebase"), QStringLiteral("fuzz"),
                                        QStringLiteral("sanitizer")};
    return folders;
}

QStringList filesBelow(const QString& folder)
{
    const QString root = projectSourceDir();
    QStringList files;
    QDirIterator it(root + u'/' + folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        files << it.next().mid(root.size() + 1);
    }
    std::sort(files.begin(), files.end());
    return files;
}

namespace {

QString folderOf(const QString& path)
{
    // Without a slash lastIndexOf gives -1, and left(-1) would return the whole path; the max
    // turns that into an empty folder.
    return path.left(std::max<qsizetype>(path.lastIndexOf(u'/'), 0));
}

QString baseNameOf(const QString& path)
{
    const QString name = path.mid(path.lastIndexOf(u'/') + 1);
    return name.left(name.lastIndexOf(u'.'));
}

// A file that makes its folder part of the test tree (data files do not).
bool isTestTreeFile(const QString& path)
{
    static const QRegularExpression kinds(QStringLiteral(R"((\.(h|cpp|sh|py)|/CMakeLists\.txt)$)"));
    return kinds.match(path).hasMatch();
}

} // namespace

QStringList misplacedTests(const QStringList& sourceFiles, const QStringList& testFiles)
{
    // The folders of src/ below src/ itself ("shelf/store"), and the folders each name is defined in.
    QSet<QString> sourceFolders;
    QHash<QString, QSet<QString>> foldersOfName;
    for (const QString& file : sourceFiles) {
        if (!file.startsWith(u"src/")) {
            continue;
        }
        // Drops "src/"; a file directly in src/ gives an empty folder.
        QString folder = folderOf(file).mid(4);
        if (file.endsWith(u".h") || file.endsWith(u".cpp")) {
            foldersOfName[baseNameOf(file)].insert(folder);
        }
        // Adds the parents too: "shelf/store", then "shelf". A folder already known ends the
        // climb, as its parents were added with it.
        while (!folder.isEmpty() && !sourceFolders.contains(folder)) {
            sourceFolders.insert(folder);
            folder = folder.contains(u'/') ? folderOf(folder) : QString();
        }
    }

    static const QRegularExpression testName(QStringLiteral(R"(^(.+)Test$)"));
    QStringList problems;
    QSet<QString> reported;
    for (const QString& file : testFiles) {
        if (!file.startsWith(u"tests/") || !isTestTreeFile(file)) {
            continue;
        }
        const QString folder = folderOf(file).mid(6); // "" for tests/ itself
        if (specialTestFolders().contains(folder.section(u'/', 0, 0))) {
            continue;
        }
        // Does not skip the file: a test in an unknown folder can also get the line below about
        // where it belongs.
        if (!folder.isEmpty() && !sourceFolders.contains(folder) && !reported.contains(folder)) {
            reported.insert(folder);
            problems << QStringLiteral("tests/%1: src/%1 does not exist").arg(folder);
        }
        const auto match = testName.match(baseNameOf(file));
        if (!file.endsWith(u".cpp") || !match.hasMatch()) {
            continue;
        }
        // X.h and X.cpp in one folder count once. A name found in no folder or in several has no
        // single home, so its test is not reported.
        const QSet<QString> homes = foldersOfName.value(match.captured(1));
        if (homes.size() == 1 && *homes.begin() != folder) {
            problems << QStringLiteral("%1: belongs in tests/%2, beside src/%2/%3")
                            .arg(file, *homes.begin(), match.captured(1));
        }
    }
    return problems;
}

} // namespace vq::test
