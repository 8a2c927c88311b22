// Attaching one large picture to the feedback form blocks the form while it runs (the attachment
// is made in the action that took it in). Times BugFeedbackAttachment::fromFile on a JPEG photo
// and a PNG of just under 20 MiB, the largest file taken, with the program's loader reading them
// at most 1440 pixels a side, beside a loader that decodes them whole first.
//   feedback_attach_bench [rounds]
#include "shelf/import/ImageDecode.h"
#include "support/feedback/BugFeedbackAttachment.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

// Photo-like detail that compresses badly, so a few thousand pixels a side fill the file.
QImage grain(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(11);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int base = (x / 3 + y / 5) % 200;
            line[x] = qRgb(base + int(random.bounded(50)), 120 + int(random.bounded(60)),
                           255 - base - int(random.bounded(50)));
        }
    }
    return image;
}

// The largest picture of this shape whose file stays within the form's 20 MiB.
QString writeFile(const QTemporaryDir& dir, const QString& name, QSize size, const char* format, int quality)
{
    const QString path = dir.filePath(name);
    for (;;) {
        QImageWriter writer(path, format);
        writer.setQuality(quality);
        writer.write(grain(size.width(), size.height()));
        if (QFileInfo(path).size() <= vq::support::kFeedbackLargestSource) {
            return path;
        }
        size = size * 0.9;
    }
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QTemporaryDir dir;
    const QString jpeg = writeFile(dir, QStringLiteral("photo.jpg"), QSize(7200, 4800), "jpeg", 95);
    const QString png = writeFile(dir, QStringLiteral("shot.png"), QSize(3600, 2400), "png", 0);

    const vq::support::FeedbackImageDecoder fitted{vq::shelf::decodedImageSize, vq::shelf::decodeImageDataFitting};
    const vq::support::FeedbackImageDecoder whole{
        vq::shelf::decodedImageSize, [](const QByteArray& bytes, int) { return vq::shelf::decodeImageData(bytes); }};
    std::printf("%-10s %-12s %9s %12s %12s\n", "file", "loader", "MiB", "p50 ms", "max ms");
    for (const QString& path : {jpeg, png}) {
        const double mib = QFileInfo(path).size() / 1048576.0;
        for (const auto& [name, decoder] : {std::pair{"fitted", &fitted}, std::pair{"whole", &whole}}) {
            QList<double> times;
            for (int round = 0; round < rounds; ++round) {
                QElapsedTimer timer;
                timer.start();
                const auto result =
                    vq::support::BugFeedbackAttachment::fromFile(path, vq::support::kFeedbackImageBudget, *decoder);
                times << timer.nsecsElapsed() / 1e6;
                if (!std::holds_alternative<vq::support::BugFeedbackAttachment>(result)) {
                    std::printf("%s was refused\n", qPrintable(path));
                    return 1;
                }
            }
            std::printf("%-10s %-12s %9.1f %12.0f %12.0f\n", qPrintable(QFileInfo(path).fileName()), name, mib,
                        median(times), *std::max_element(times.begin(), times.end()));
        }
    }
    return 0;
}
