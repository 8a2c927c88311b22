// Writes PNGs of the note editing views, the confirm pill, the watermark overlay in its states
// and finished watermarks, for a person to look at. Usage: annotations_gallery <output folder>
#include "SkinTestSupport.h"
#include "WatermarkMarks.h"

#include "annotations/NoteConfirmPill.h"
#include "annotations/NoteDecoration.h"
#include "annotations/NoteHandles.h"
#include "annotations/NoteInput.h"
#include "annotations/NotePreview.h"
#include "annotations/WatermarkDrawing.h"
#include "annotations/WatermarkOverlay.h"
#include "platform/Preferences.h"
#include "platform/Services.h"

#include <QApplication>
#include <QDir>
#include <QPainter>

#include <cstdio>

using namespace vq;
using namespace vq::annotations;
using vq::test::textMark;

namespace {

// The gradient covers the whole image, so no separate fill is needed. The ellipse runs off the
// right and bottom edges: its right side is at 0.55 + 0.6 = 1.15 widths. The views are thus seen
// over both light and dark ground.
QImage photo(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, size.width(), size.height());
    sky.setColorAt(0, QColor(96, 140, 190));
    sky.setColorAt(1, QColor(226, 196, 150));
    painter.fillRect(image.rect(), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(40, 70, 60));
    painter.drawEllipse(QRectF(size.width() * 0.55, size.height() * 0.5, size.width() * 0.6, size.height() * 0.8));
    return image;
}

// A widget showing the image one to one, as the editor's canvas at 100 %.
class Canvas : public QWidget {
public:
    explicit Canvas(QImage image) : m_image(std::move(image)) { resize(m_image.size()); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawImage(0, 0, m_image);
    }

private:
    QImage m_image;
};

// The image format follows from the name's extension. Written paths go to standard output and
// failures to standard error, and the result feeds the exit code.
bool save(const QImage& image, const QString& folder, const QString& name)
{
    const QString path = folder + u'/' + name;
    if (!image.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

// Each call makes a new id, so notes drawn on the same canvas never share one. Passing no tip
// leaves the note without a point to lead to.
NoteAnnotation note(const QString& text, QPointF origin, double size, std::optional<QPointF> tip,
                    QColor textColour = Qt::white)
{
    NoteAnnotation n;
    n.id = QUuid::createUuid();
    n.text = text;
    n.origin = origin;
    n.fontSize = size;
    n.leaderColor = QColor(232, 54, 44);
    n.textColor = textColour;
    n.tip = tip;
    return n;
}

// Four finished watermarks on a plain gradient: a corner text, a tiled text, a logo and a large
// coloured text in the middle.
QImage watermarkExamples()
{
    QImage page(1200, 800, QImage::Format_ARGB32_Premultiplied);
    page.fill(Qt::white);
    QPainter painter(&page);
    // Each example is drawn on its own 600 by 400 image and then pasted, so the mark is measured
    // and placed against its panel and not against the whole page.
    const auto panel = [&](int x, int y, const WatermarkMark& mark) {
        QImage shot(600, 400, QImage::Format_ARGB32_Premultiplied);
        QLinearGradient gradient(0, 0, 600, 400);
        gradient.setColorAt(0, QColor(240, 243, 248));
        gradient.setColorAt(1, QColor(190, 200, 215));
        QPainter p(&shot);
        p.fillRect(shot.rect(), gradient);
        drawWatermark(p, mark, 600, 400);
        // The painter is ended before the panel is read as a source for the page.
        p.end();
        painter.drawImage(x, y, shot);
    };
    panel(0, 0, textMark(QStringLiteral("Vorquell"), WatermarkPosition::bottomRight));
    panel(600, 0, textMark(QStringLiteral("内部资料 · 请勿外传"), WatermarkPosition::tiled, 0.75));
    WatermarkMark logo;
    QImage art(300, 120, QImage::Format_ARGB32_Premultiplied);
    // The clear fill keeps the corners outside the rounded rectangle transparent, so the panel's
    // gradient shows through them.
    art.fill(Qt::transparent);
    QPainter artPainter(&art);
    artPainter.setRenderHint(QPainter::Antialiasing);
    artPainter.setBrush(QColor(232, 54, 44));
    artPainter.setPen(Qt::NoPen);
    artPainter.drawRoundedRect(QRectF(0, 0, 300, 120), 30, 30);
    artPainter.end();
    logo.content.logo = art;
    logo.position = WatermarkPosition::topLeft;
    panel(0, 400, logo);
    WatermarkMark big = textMark(QStringLiteral("Release candidate"), WatermarkPosition::center, 4);
    // textMark sets the default colour, so the blue has to be assigned afterwards.
    big.content.color = {0x2C, 0x6C, 0xF2};
    panel(600, 400, big);
    return page;
}

} // namespace

int main(int argc, char** argv)
{
    // Qt chooses its platform plugin when the application object is constructed, so this must be
    // set first. With the offscreen plugin the program needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: annotations_gallery <output folder>\n");
        // The exit code is 2 for a missing argument, 1 when at least one picture could not be
        // written and 0 when all were saved.
        return 2;
    }
    test::pinInterfaceFont();
    // The in-memory preferences stay installed until main ends, so stored settings of the person
    // running the program do not change the pictures.
    platform::ScopedService<platform::Preferences> preferences(std::make_shared<platform::MemoryPreferences>());
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // mkpath also creates missing parent folders and accepts a folder that already exists.
    QDir().mkpath(folder);
    const QSize size(720, 440);
    bool ok = true;

    // The bubble being typed (with its placeholder, then with text and the caret), and a
    // selected note with its ring, edge dot and tip handle.
    {
        Canvas canvas(photo(size));
        // The views are children of the canvas but live on the stack. They must be declared after
        // it: they are then destroyed first and leave its child list before the canvas would
        // delete its children.
        NotePreview empty(&canvas);
        empty.configure(note(QString(), QPointF(40, 40), 22, std::nullopt), QSizeF(size), QTransform());
        empty.show();
        NotePreview typed(&canvas);
        typed.input()->setText(QStringLiteral("Typed here 你好\nsecond line"));
        // The note takes its text from the input, so the bubble's measured text and the typed text
        // cannot differ.
        typed.configure(note(typed.input()->text(), QPointF(40, 120), 22, std::nullopt, QColor(20, 22, 28)),
                        QSizeF(size), QTransform());
        typed.show();
        NoteDecoration decoration(&canvas);
        // The decoration covers the canvas and gets an identity transform, so the positions in its
        // state are plain image pixels.
        decoration.setGeometry(canvas.rect());
        NoteDecorationState state;
        state.note = note(QStringLiteral("Selected note"), QPointF(360, 60), 26, QPointF(600, 300));
        state.imageSize = QSizeF(size);
        const NoteHandleSpace space{double(size.width()), double(size.height()), 1};
        state.handle = noteEdgeDotRect(*state.note, QPointF(360, 200), space);
        // An 8 by 8 square placed by hand around the tip: 596 + 4 = 600 and 296 + 4 = 300.
        state.tipHandle = QRectF(596, 296, 8, 8);
        state.drawConnector = true;
        state.handleHovered = true;
        decoration.setState(state, QTransform());
        decoration.show();
        NoteConfirmPill selected(&canvas);
        selected.resize(selected.preferredSize().toSize());
        selected.move(420, 150);
        selected.show();
        NoteConfirmPill editing(&canvas);
        editing.setLabel(QStringLiteral("完成"));
        editing.setEditingMode(true);
        // Label, mode and scale all affect the preferred size, so they are set before the resize
        // below reads it.
        editing.updateScale(60, 700, 400);
        editing.resize(editing.preferredSize().toSize());
        editing.move(60, 260);
        editing.show();
        // save stands before ok, so the picture is written even when an earlier one failed; the
        // other order would skip it.
        ok = save(canvas.grab().toImage(), folder, QStringLiteral("notes-editing.png")) && ok;
    }

    // The watermark overlay: the breathing guides and swipe hint with no mark; a mark at the
    // top right with the pointer near the bottom left; the margin guides; a tiled mark.
    struct Page {
        QString name;
        // Without a position the overlay gets no mark and shows its unplaced guides.
        std::optional<WatermarkPosition> position;
        std::optional<QPointF> hover;
        bool margins;
    };
    for (const Page& page :
         {Page{"watermark-guides.png", std::nullopt, std::nullopt, false},
          Page{"watermark-top-right-hover.png", WatermarkPosition::topRight, QPointF(90, 400), false},
          Page{"watermark-margins.png", WatermarkPosition::bottomRight, std::nullopt, true},
          Page{"watermark-tiled.png", WatermarkPosition::tiled, QPointF(360, 220), false}}) {
        // A new canvas and overlay for each page keep hover, mark and margin guides from carrying
        // over to the next picture.
        Canvas canvas(photo(size));
        WatermarkOverlay overlay(&canvas);
        overlay.setGeometry(canvas.rect());
        // The overlay asks for the image size and transform through callbacks. The size is
        // captured by value, so the callback does not depend on the local variable.
        overlay.setImageSpace([size] { return QSizeF(size); }, [] { return QTransform(); });
        overlay.setActive(true);
        if (page.position) {
            WatermarkMark mark;
            // The mark reuses the overlay's own content, so it shows the same watermark that the
            // guides offer.
            mark.content = overlay.placement().content;
            mark.position = *page.position;
            mark.marginYRatio = 0.04;
            overlay.setMark(mark);
        }
        // This is called for every page; an empty value means that no pointer is over the overlay.
        overlay.setHoverPoint(page.hover);
        overlay.setShowingMarginGuides(page.margins);
        overlay.show();
        ok = save(canvas.grab().toImage(), folder, page.name) && ok;
    }
    ok = save(watermarkExamples(), folder, QStringLiteral("watermarks.png")) && ok;
    return ok ? 0 : 1;
}
