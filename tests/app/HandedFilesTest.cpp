#include "app/HandedFiles.h"

#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace vq {
namespace {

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
    test::TempHome home;
    QTemporaryDir dir;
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

} // namespace
} // namespace vq
