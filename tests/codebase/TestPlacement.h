#pragma once

#include <QString>
#include <QStringList>

namespace vq::test {

// The folders of tests/ that mirror no source folder: the end-to-end tests, the checks over the
// tree, the fuzzers and the sanitizers' settings.
const QStringList& specialTestFolders();

// Every file below the folder (relative to the project folder, e.g. "tests/shelf/CMakeLists.txt").
QStringList filesBelow(const QString& folder);

// Where the tests break the mirroring of src/ by tests/, one line each, given the files of both
// (paths relative to the project folder). A folder of tests/ that holds code, scripts or a
// CMakeLists.txt is the mirror of a folder of src/ (or one of the special folders), and a test
// XTest.cpp of a class X whose X.h or X.cpp is in one folder of src/ lives in that folder's
// mirror. Folders of data files only (fixtures) may sit anywhere.
QStringList misplacedTests(const QStringList& sourceFiles, const QStringList& testFiles);

} // namespace vq::test
