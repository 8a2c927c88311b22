// Test program for the clipboard end-to-end tests (not part of the product).
//   pasteboard_probe serve <dir>    copies a generated image as PNG, writes the bytes it offers to
//                                   <dir>/offered.png, touches <dir>/ready and serves the clipboard
//                                   until killed (at most 60 s).
//   pasteboard_probe refused <dir>  touches <dir>/waiting, then blocks without handling X events
//                                   until <dir>/go exists, so its X timestamp is older than a
//                                   selection another program took meanwhile, and copies: the X
//                                   server refuses the ownership change. Writes the error message to
//                                   <dir>/error.txt and exits 0 when the copy was refused.
#include "foundation/Pasteboard.h"
#include "foundation/PirkError.h"
#include "foundation/Png.h"
#include "platform/Clipboard.h"
#include "platform/Services.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

#include <cstdio>

namespace {

QImage generatedImage()
{
    QImage image(320, 200, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            image.setPixel(x, y, qRgba(x % 256, (y * 3) % 256, (x ^ y) % 256, 128 + (x + y) % 128));
        }
    }
    return image;
}

bool writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

void processEventsFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

int serve(const QDir& dir)
{
    const QImage image = generatedImage();
    vq::foundation::copyPNGToPasteboard(image);
    const auto offered = vq::platform::service<vq::platform::Clipboard>().read(vq::foundation::kPNGMimeType);
    if (!offered || QImage::fromData(*offered, "png").convertToFormat(QImage::Format_ARGB32) != image) {
        std::fprintf(stderr, "probe: the offered PNG is not the image\n");
        return 1;
    }
    if (!writeFile(dir.filePath("offered.png"), *offered) || !writeFile(dir.filePath("ready"), {})) {
        return 1;
    }
    QTimer::singleShot(60'000, qApp, &QCoreApplication::quit);
    return QApplication::exec();
}

int refused(const QDir& dir)
{
    // Own the clipboard once and let the X events arrive, so the connection has a server time.
    vq::foundation::copyPNGToPasteboard({}, QByteArray("first"));
    processEventsFor(300);
    writeFile(dir.filePath("waiting"), {});
    QElapsedTimer waited;
    waited.start();
    while (!QFileInfo::exists(dir.filePath("go"))) {
        if (waited.elapsed() > 120'000) {
            std::fprintf(stderr, "probe: no go\n");
            return 1;
        }
        QThread::msleep(20);
    }
    try {
        vq::foundation::copyPNGToPasteboard(generatedImage());
    } catch (const vq::foundation::PirkError& error) {
        writeFile(dir.filePath("error.txt"), error.message().toUtf8());
        return 0;
    }
    std::fprintf(stderr, "probe: the copy was accepted\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: pasteboard_probe serve|refused <dir>\n");
        return 64;
    }
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const QDir dir(QString::fromLocal8Bit(argv[2]));
    return mode == QLatin1String("serve") ? serve(dir) : refused(dir);
}
