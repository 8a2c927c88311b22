// Test program for the lazy clipboard end-to-end test (not part of the product).
//   vq_lazy_copy_probe <dir> [WxH]   copies a generated image (2880x1800 by default) lazily, writes the PNG the
//                              clipboard should serve to <dir>/expected.png, touches <dir>/ready,
//                              serves the clipboard until <dir>/quit exists (at most 120 s), then
//                              hands it to the clipboard manager as the program does at quit.
#include "foundation/Pasteboard.h"
#include "foundation/Png.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>

namespace {

QImage interfaceLikeImage(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const bool panel = (x / 240 + y / 150) % 3 == 0;
            const bool text = (y % 30) < 12 && (x % 9) < 5 && (x / 480) % 2 == 0;
            row[x] = text ? qRgb(30, 30, 34) : panel ? qRgb(242, 244, 250) : qRgb(214, 218, 226 - (x % 7));
        }
    }
    return image;
}

bool writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: vq_lazy_copy_probe <dir> [WxH]\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    QSize size(2880, 1800);
    if (argc > 2) {
        const QStringList parts = QString::fromLatin1(argv[2]).split(QLatin1Char('x'));
        size = QSize(parts.value(0).toInt(), parts.value(1).toInt());
    }
    const QImage image = interfaceLikeImage(size);
    QElapsedTimer timer;
    timer.start();
    vq::foundation::copyImageToPasteboard(image);
    std::fprintf(stderr, "probe: copied in %lld ms\n", static_cast<long long>(timer.elapsed()));
    // The reference PNG is encoded here, apart from the clipboard's provider.
    if (!writeFile(dir.filePath("expected.png"), vq::foundation::pngData(image))
        || !writeFile(dir.filePath("ready"), {})) {
        return 1;
    }
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (QFileInfo::exists(dir.filePath("quit"))) {
            poll.stop();
            vq::foundation::handLazyPNGToClipboardManager();
            QApplication::quit();
        }
    });
    poll.start(20);
    QTimer::singleShot(120'000, &app, &QApplication::quit);
    return QApplication::exec();
}
