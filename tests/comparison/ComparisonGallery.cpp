// Writes a PNG of the comparison window with two, three and four panes (an arrow and a mask in
// the first pane, the second pane active), and the two panes on the dark card, for a person to
// look at.
// Usage: comparison_gallery <output folder>
#include "comparison/ComparisonController.h"
#include "comparison/ComparisonSurface.h"
#include "platform/Services.h"

#include <QApplication>
#include <QDir>
#include <QPainter>

#include <cstdio>

using namespace vq::comparison;
using vq::editor::ToolId;

namespace {

QImage screenLike(int width, int height, QColor accent)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(248, 249, 251));
    QPainter p(&image);
    p.fillRect(QRect(0, 0, width, height / 10), accent);
    for (int y = height / 6; y < height - 40; y += height / 8) {
        p.fillRect(QRect(width / 12, y, width * 2 / 3, height / 24), QColor(200, 205, 214));
    }
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // QApplication takes the options it knows out of argc and argv, so this counts only what is
    // left for the gallery itself.
    if (argc < 2) {
        std::fprintf(stderr, "usage: comparison_gallery <output folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    // One accent for each pane of the largest window; a count above four would index past this
    // list.
    const QList<QColor> accents{QColor(44, 108, 242), QColor(32, 168, 96), QColor(232, 54, 44), QColor(247, 181, 22)};
    for (int count = 2; count <= 4; ++count) {
        QList<QImage> images;
        for (int i = 0; i < count; ++i) {
            images.append(screenLike(1440, 900, accents[i]));
        }
        ComparisonController controller(images, std::nullopt);
        ComparisonSurface& surface = *controller.surface();
        surface.performTool(QStringLiteral("arrow"));
        // A stroke activates the pane it lands in, here the first, so the second pane is activated
        // only after both strokes.
        surface.commitStroke({{300, 600}, {900, 250}}, ToolId::arrow, QColor(232, 54, 44), 0);
        surface.commitStroke({{150, 150}, {700, 260}}, ToolId::solidMask, QColor(232, 54, 44), 0);
        surface.activatePane(1);
        // Shown after the strokes because each commit puts up a badge of its own.
        surface.showBadge(QStringLiteral("已标注 · ⌘Z 可撤销"), false, 5);
        const QString file = QDir(folder).filePath(QStringLiteral("comparison-%1-panes.png").arg(count));
        if (!surface.grab().save(file)) {
            std::fprintf(stderr, "could not write %s\n", qPrintable(file));
            return 1;
        }
        std::printf("%s\n", qPrintable(file));
        if (count == 2) {
            surface.setDark(true);
            const QString darkFile = QDir(folder).filePath(QStringLiteral("comparison-2-panes-dark.png"));
            if (!surface.grab().save(darkFile)) {
                std::fprintf(stderr, "could not write %s\n", qPrintable(darkFile));
                return 1;
            }
            std::printf("%s\n", qPrintable(darkFile));
        }
        // Closing drops the panes' images, so both pictures are grabbed and saved before it.
        controller.closeImmediately();
    }
    return 0;
}
