#include "app/HandedFiles.h"

#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vq::app {
namespace {

// A temporary folder removed by the bytes of its entries' names: QTemporaryDir cannot name those
// that are not UTF-8, and would leave them behind.
class RawTempDir {
public:
    ~RawTempDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(QFile::encodeName(m_dir.path()).toStdString(), ignored);
    }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A name whose bytes are not UTF-8 has no lossless QString: it once reached the shelf as a path
// that did not exist. The file is reached through a staged name that does, holding its bytes;
// the staging goes once released. Names that are UTF-8 are used as they are.
TEST(HandedFiles, ANameThatIsNotUtf8IsReachedThroughAStagedName)
{
    vq::test::TempHome home;
    RawTempDir dir;
    const QByteArray raw = QFile::encodeName(dir.path()) + "/shot-\xff\xfe.png";
    const int fd = ::open(raw.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "pixels", 6), 6);
    ::close(fd);

    QString error;
    const std::optional<QString> staged = HandedFiles::usablePath(raw, &error);
    ASSERT_TRUE(staged.has_value()) << error.toStdString();
    EXPECT_TRUE(staged->startsWith(HandedFiles::stagingFolder() + u'/'));
    EXPECT_TRUE(staged->endsWith(QStringLiteral("shot-\uFFFD\uFFFD.png"))) << staged->toStdString();
    EXPECT_EQ(readAll(*staged), "pixels");

    HandedFiles::release(*staged);
    EXPECT_TRUE(QDir(HandedFiles::stagingFolder()).isEmpty());
    EXPECT_EQ(::access(raw.constData(), R_OK), 0) << "the original stays";

    const QString plain = dir.path() + QStringLiteral("/截图.png");
    EXPECT_EQ(HandedFiles::usablePath(QFile::encodeName(plain), &error), plain);
    HandedFiles::release(plain);

    EXPECT_FALSE(HandedFiles::usablePath(QFile::encodeName(dir.path()) + "/gone-\xff", &error).has_value());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QDir(HandedFiles::stagingFolder()).isEmpty()) << "a failed staging leaves nothing";
}

void writeRaw(const QByteArray& path, const QByteArray& bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0) << path.constData();
    ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
    ::close(fd);
}

// Folders whose names are not UTF-8: a file inside one, named whole or from a working folder of
// such a name (whose QString form names another folder), is reached all the same. With the data
// folder itself so named, files are staged where a running program reached over the instance
// channel can open them too.
TEST(HandedFiles, FilesInFoldersWhoseNamesAreNotUtf8AreReached)
{
    vq::test::TempHome home;
    RawTempDir dir;
    const QByteArray odd = QFile::encodeName(dir.path()) + "/folder-\xff";
    ASSERT_EQ(::mkdir(odd.constData(), 0700), 0);
    writeRaw(odd + "/shot.png", "plain name");
    writeRaw(odd + "/shot-\xfe.png", "odd name");
    char* before = ::getcwd(nullptr, 0);
    ASSERT_EQ(::chdir(odd.constData()), 0);
    const auto back = qScopeGuard([before] {
        EXPECT_EQ(::chdir(before), 0);
        std::free(before);
    });

    const struct {
        QByteArray argument;
        QByteArray content;
    } cases[] = {
        {odd + "/shot.png", "plain name"},
        {"shot.png", "plain name"},
        {"./shot-\xfe.png", "odd name"},
    };
    for (const auto& [argument, content] : cases) {
        QString error;
        const std::optional<QString> path = HandedFiles::usablePath(argument, &error);
        ASSERT_TRUE(path.has_value()) << argument.constData() << ": " << error.toStdString();
        EXPECT_EQ(readAll(*path), content) << argument.constData();
        HandedFiles::release(*path);
    }
    EXPECT_TRUE(QDir(HandedFiles::stagingFolder()).isEmpty());

    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()) + "/data-\xff"); // put back by home
    QString error;
    const std::optional<QString> staged = HandedFiles::usablePath("shot-\xfe.png", &error);
    ASSERT_TRUE(staged.has_value()) << error.toStdString();
    EXPECT_FALSE(staged->startsWith(QStringLiteral("/proc/"))) << "a path only this process can follow";
    EXPECT_EQ(readAll(*staged), "odd name");
    HandedFiles::release(*staged);
    EXPECT_TRUE(QDir(HandedFiles::stagingFolder()).isEmpty());
}

} // namespace
} // namespace vq::app
