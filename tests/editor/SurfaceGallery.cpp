// Pictures of the editor's surface controls for a person to view: the watermark text prompt in
// every shipped language, and an editor window in the watermark mode (before and after placing),
// the ruler (wide and narrow), the text-selection bar and a note with the badge beside it.
// Usage: editor_surface_gallery <output folder>
#include "annotations/NoteInput.h"
#include "annotations/NoteInteraction.h"
#include "annotations/NotePreview.h"
#include "annotations/WatermarkGuides.h"
#include "annotations/WatermarkOverlay.h"
#include "editor/canvas/ImageCanvas.h"
#include "editor/inspect/EditorInspection.h"
#include "editor/notes/EditorNotes.h"
#include "editor/watermark/WatermarkMode.h"
#include "editor/watermark/WatermarkTextPrompt.h"
#include "editor/window/Editor.h"
#include "editor/window/PreviewSurface.h"
#include "foundation/Localized.h"
#include "platform/Compositing.h"
#include "platform/DesktopAppearance.h"
#include "platform/FakeClipboard.h"
#include "platform/FakeClock.h"
#include "platform/FakeScreens.h"
#include "platform/FakeTextRecognizer.h"
#include "platform/Preferences.h"
#include "platform/Services.h"
#include "skin/FloatingWindow.h"
#include "skin/toolbar/HUDButton.h"
#include "skin/toolbar/PillBar.h"
#include "SkinTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QPainter>
#include <QScreen>
#include <QThreadPool>

#include <cstdio>

using namespace vq;
using namespace vq::editor;

namespace {

void send(QWidget* widget, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, held, {});
    QCoreApplication::sendEvent(widget, &event);
}

void click(QWidget* widget, QPointF at)
{
    send(widget, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    send(widget, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

void pressToolbar(Editor& editor, const QString& id)
{
    for (skin::HUDButton* button : editor.surface()->pill()->buttons()) {
        if (button->identifierName() == id) {
            click(button, QRectF(button->rect()).center());
            return;
        }
    }
    std::fprintf(stderr, "no toolbar button %s\n", qPrintable(id));
}

QPointF viewPoint(Editor& editor, QPointF pixel)
{
    ImageCanvas* canvas = editor.surface()->canvas();
    const QRectF r = canvas->imageRect();
    const QSizeF size = canvas->image().size();
    return {r.x() + pixel.x() * r.width() / size.width(), r.y() + pixel.y() * r.height() / size.height()};
}

// A page of text lines on white, like a captured document.
QImage documentImage()
{
    QImage image(900, 560, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(QColor(40, 44, 52));
    QFont font = p.font();
    font.setPixelSize(30);
    p.setFont(font);
    p.drawText(40, 60, QStringLiteral("Quarterly report · draft"));
    p.drawText(40, 300, QStringLiteral("Revenue grew by 12 % over the year"));
    p.drawText(40, 500, QStringLiteral("Contact: finance team"));
    return image;
}

QImage grabEditor(Editor& editor)
{
    QCoreApplication::processEvents();
    return editor.window()->grab().toImage();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: editor_surface_gallery <output folder>\n");
        return 2;
    }
    vq::test::pinInterfaceFont();
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "editor_surface_gallery: cannot make %s\n", qPrintable(folder));
        return 1;
    }
    auto screens = std::make_shared<platform::FakeScreens>();
    const QRect qt = QGuiApplication::primaryScreen()->geometry();
    screens->setScreens({platform::FakeScreens::display(1, QRectF(0, 0, qt.width(), qt.height()))});
    auto recognizer = std::make_shared<platform::FakeTextRecognizer>();
    recognizer->setAnswer([](const QImage&) {
        return QList<platform::RecognizedTextLine>{
            {QStringLiteral("Revenue grew by 12 % over the year"), QRectF(40, 272, 520, 36), {}}};
    });
    auto compositing = std::make_shared<platform::FakeCompositing>();
    compositing->setRunning(false);
    platform::ScopedService<platform::Screens> screensGuard{screens};
    platform::ScopedService<platform::Clipboard> clipboardGuard{std::make_shared<platform::FakeClipboard>()};
    auto clock = std::make_shared<platform::FakeClock>();
    platform::ScopedService<platform::Clock> clockGuard{clock};
    platform::ScopedService<platform::Compositing> compositingGuard{compositing};
    platform::ScopedService<platform::Preferences> preferencesGuard{std::make_shared<platform::MemoryPreferences>()};
    platform::ScopedService<platform::DesktopAppearance> appearanceGuard{
        std::make_shared<platform::FakeDesktopAppearance>()};
    platform::ScopedService<platform::TextRecognizer> recognizerGuard{recognizer};
    bool ok = true;

    for (const char* language : {"zh-Hans", "en", "de", "ja", "ko", "zh-Hant"}) {
        foundation::overrideUILanguagesForTesting(QStringList{QString::fromLatin1(language)});
        WatermarkTextPrompt prompt(QStringLiteral("© Vorquell"), 1);
        ok &= vq::test::saveGalleryImage(vq::test::renderOver(prompt, QColor(60, 64, 72)), folder,
                                         QStringLiteral("watermark-prompt-%1.png").arg(QLatin1String(language)));
    }
    foundation::overrideUILanguagesForTesting(QStringList{QStringLiteral("en")});

    EditorOpenOptions options;
    options.image = documentImage();
    {
        Editor editor(options);
        pressToolbar(editor, QStringLiteral("wm"));
        ok &= vq::test::saveGalleryImage(grabEditor(editor), folder, QStringLiteral("surface-watermark-unplaced.png"));
        WatermarkMode* mode = editor.watermarkMode();
        click(editor.surface()->canvas(),
              viewPoint(editor,
                        watermarkGuideCentre(annotations::WatermarkPosition::bottomRight, mode->overlay()->placement(),
                                             QSizeF(options.image.size()))));
        ok &= vq::test::saveGalleryImage(grabEditor(editor), folder, QStringLiteral("surface-watermark-placed.png"));
        click(editor.surface()->watermarkPreview(), QRectF(editor.surface()->watermarkPreview()->rect()).center());
        ok &= vq::test::saveGalleryImage(grabEditor(editor), folder, QStringLiteral("surface-watermark-clean.png"));
    }
    for (const int width : {1100, 640}) {
        Editor editor(options);
        pressToolbar(editor, QStringLiteral("ruler"));
        ImageCanvas* canvas = editor.surface()->canvas();
        send(canvas, QEvent::MouseButtonPress, viewPoint(editor, {100, 120}), Qt::LeftButton, Qt::LeftButton);
        send(canvas, QEvent::MouseMove, viewPoint(editor, {400, 200}), Qt::NoButton, Qt::LeftButton);
        send(canvas, QEvent::MouseMove, viewPoint(editor, {700, 380}), Qt::NoButton, Qt::LeftButton);
        send(canvas, QEvent::MouseButtonRelease, viewPoint(editor, {700, 380}), Qt::LeftButton, Qt::NoButton);
        editor.window()->setMinimumSize(200, 200);
        editor.window()->resize(width, editor.window()->height());
        editor.surface()->layoutNow();
        ok &= vq::test::saveGalleryImage(grabEditor(editor), folder, QStringLiteral("surface-ruler-%1.png").arg(width));
    }
    {
        Editor editor(options);
        pressToolbar(editor, QStringLiteral("text"));
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        ImageCanvas* canvas = editor.surface()->canvas();
        send(canvas, QEvent::MouseButtonPress, viewPoint(editor, {30, 262}), Qt::LeftButton, Qt::LeftButton);
        send(canvas, QEvent::MouseMove, viewPoint(editor, {300, 290}), Qt::NoButton, Qt::LeftButton);
        send(canvas, QEvent::MouseMove, viewPoint(editor, {580, 318}), Qt::NoButton, Qt::LeftButton);
        send(canvas, QEvent::MouseButtonRelease, viewPoint(editor, {580, 318}), Qt::LeftButton, Qt::NoButton);
        clock->advance(0.2); // the bar's fade
        ok &= vq::test::saveGalleryImage(grabEditor(editor), folder, QStringLiteral("surface-text-selection.png"));
    }
    {
        Editor editor(options);
        pressToolbar(editor, QStringLiteral("annot"));
        pressToolbar(editor, QStringLiteral("note"));
        for (const QChar c : QStringLiteral("Check this")) {
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(editor.notes()->interaction().preview()->input(), &key);
        }
        click(editor.surface()->canvas(), viewPoint(editor, {450, 30}));
        ok &= vq::test::saveGalleryImage(grabEditor(editor), folder, QStringLiteral("surface-note-badge.png"));
    }
    QThreadPool::globalInstance()->waitForDone();
    return ok ? 0 : 1;
}
