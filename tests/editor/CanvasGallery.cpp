// Writes a PNG of every drawing tool's preview on the canvas beside the same gesture burned in by
// its commit, for a person to look at. Usage: editor_canvas_gallery <output folder>
#include "CanvasSupport.h"

#include "editor/EditorDocument.h"
#include "editor/canvas/ImageCanvas.h"
#include "editor/tools/CanvasStrokeCommit.h"

#include <QApplication>
#include <QDir>
#include <QPainter>

#include <cstdio>

using namespace vq;
using namespace vq::editor;

namespace {

// One row of the page. The points are in the fixture's pixels, and snapFlash sets penSnapFlash for
// the preview half only, since the commit is not given it.
struct Sample {
    QString name;
    ToolId tool;
    QList<QPointF> points;
    bool snapFlash = false;
};

} // namespace

int main(int argc, char** argv)
{
    // QApplication must exist before the canvas widgets. It also removes the options Qt knows from
    // argc, so the check below counts what is left.
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: editor_canvas_gallery <output folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    QList<QPointF> circle;
    for (int i = 0; i <= 40; ++i) {
        const double t = 2 * 3.14159265 * i / 40;
        // 41 points close the loop, while i % 3 shifts x by 0, 2 or 4 pixels so that the stroke is
        // uneven like a hand-drawn one.
        circle.append(QPointF(160 + 70 * std::cos(t) + (i % 3) * 2, 100 + 60 * std::sin(t)));
    }
    const QList<Sample> samples = {
        {"arrow", ToolId::arrow, {{40, 160}, {260, 50}}},
        {"box", ToolId::box, {{60, 40}, {260, 160}}},
        {"pen", ToolId::pen, circle},
        {"pen glow", ToolId::pen, circle, true},
        {"cover", ToolId::solidMask, {{60, 50}, {250, 150}}},
        {"mosaic", ToolId::mosaicMask, {{60, 50}, {250, 150}}},
    };
    const QSize cell(320, 200);
    // Two 320-pixel cells with three gaps of 10 make 670 across. Six rows of 230 plus 10 make 1390
    // down.
    QImage page(cell.width() * 2 + 30, (cell.height() + 30) * int(samples.size()) + 10,
                QImage::Format_ARGB32_Premultiplied);
    page.fill(QColor(239, 244, 250));
    QPainter painter(&page);
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    int y = 10;
    for (const Sample& sample : samples) {
        QImage fixture(cell, QImage::Format_ARGB32_Premultiplied);
        QPainter paint(&fixture);
        for (int row = 0; row < cell.height(); row += 20) {
            for (int column = 0; column < cell.width(); column += 20) {
                paint.fillRect(column, row, 20, 20,
                               ((row + column) / 20) % 2 ? QColor(70, 130, 180) : QColor(240, 230, 200));
            }
        }
        paint.end();
        ImageCanvas canvas(fixture);
        canvas.setInk(QColor(0xE8, 0x36, 0x2C));
        test::prepareCanvas(canvas, sample.tool, sample.points);
        CanvasPreview preview = canvas.preview();
        preview.penSnapFlash = sample.snapFlash;
        // The painter below detaches live from fixture, so the marks stay out of the plain image
        // that the preview reads and the document opens.
        QImage live = fixture;
        {
            QPainter over(&live);
            drawCanvasPreview(over, preview, fixture, QRectF(QPointF(), QSizeF(cell)));
        }
        EditorDocument document(fixture);
        document.setPasteboardWriter(nullptr);
        commitCanvasStroke(document, sample.points, sample.tool, QColor(0xE8, 0x36, 0x2C), {}, foundation::MaskColor{});
        painter.setPen(Qt::black);
        painter.drawText(10, y + 12, sample.name + QStringLiteral(": preview | committed"));
        // The flash is set on a copy of the canvas's preview, so the canvas itself would render
        // without it; that row shows live instead.
        painter.drawImage(10, y + 20, sample.snapFlash ? live : test::renderCanvas(canvas));
        painter.drawImage(20 + cell.width(), y + 20, document.displayed());
        y += cell.height() + 30;
    }
    painter.end();
    const QString path = folder + QStringLiteral("/canvas-tools.png");
    // A folder that could not be made above shows up here as a failed save.
    if (!page.save(path)) {
        std::fprintf(stderr, "editor_canvas_gallery: cannot write %s\n", qPrintable(path));
        return 1;
    }
    std::printf("%s\n", qPrintable(path));
    return 0;
}
