/*
 * Saves an image under a chosen folder, first making the folders its path needs, because
 * QImage::save does not create missing directories.
 */
#include "support/KeptPictures.h"

#include <QDir>
#include <gtest/gtest.h>

namespace vq::test {

void keepRendered(const QImage& image, const QString& name)
{
    const QString asked = qEnvironmentVariable("VORQUELL_RENDER_DIR");
    const QString folder = asked.isEmpty() ? QDir::home().filePath(QStringLiteral("rendered")) : asked;
    const QString file = QDir(folder).filePath(name);
    QDir().mkpath(QFileInfo(file).path());
    EXPECT_TRUE(image.save(file)) << "cannot write " << file.toStdString();
}

} // namespace vq::test
