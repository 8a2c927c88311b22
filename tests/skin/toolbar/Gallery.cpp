// Writes PNGs of the toolbar for a person to look at: every tool identifier's button in each
// state (normal, hover, active, pressed, disabled) on a pill over a light and a dark desktop,
// special values of swatches, sliders and the stepper, and whole pills, wrapped and not.
// Usage: toolbar_gallery <output folder>
#include "platform/FakeClock.h"
#include "platform/FakeHaptics.h"
#include "platform/FakeSoundOutput.h"
#include "platform/Preferences.h"
#include "platform/Services.h"
#include "skin/Palette.h"
#include "skin/RoundedRectPath.h"
#include "skin/toolbar/HUDButton.h"
#include "skin/toolbar/PillBar.h"
#include "skin/toolbar/SymbolRegistry.h"

#include "SampleToolButtons.h"
#include "SkinTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cstdio>

using namespace vq;
using namespace vq::skin;

namespace {

// Used for the canvases and for symbolImage alike, so a symbol has as many pixels per point as the
// sheet it is drawn on.
constexpr double kScale = 2.0;

// Read once the sample buttons are added.
const QStringList& identifiers()
{
    // The static is filled by the first call and never again. main therefore calls
    // addSampleToolButtons before it draws any sheet; a call made earlier would fix a list without
    // the samples for the whole run.
    static const QStringList all = knownToolIdentifiers();
    return all;
}

QImage canvas(QSizeF points, bool dark)
{
    return test::galleryCanvas(points.toSize(), dark, kScale);
}

bool save(const QImage& image, const QString& folder, const QString& name)
{
    return test::saveGalleryImage(image, folder, name);
}

// Sends the event straight to the button, so hover can be drawn with no window on screen and no
// real pointer. The point is 8 in from the right edge: on the 104-wide noteSize that is x 96,
// which falls on the plus part.
void enter(HUDButton& button)
{
    QEnterEvent event(QPointF(button.width() - 8, 20), QPointF(), QPointF());
    QCoreApplication::sendEvent(&button, &event);
}

// Sends a press and never a release, so the button is still held down when it is rendered. The
// same point serves as local and global position.
void pressAt(HUDButton& button, QPointF point)
{
    QMouseEvent event(QEvent::MouseButtonPress, point, point, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&button, &event);
}

enum class State { normal, hover, active, pressed, disabled };
// The order here is the order of the columns in buttonSheet, and the text is the column heading. A
// new state also needs a case in the switch there.
const QList<std::pair<State, const char*>> kStates = {
    {State::normal, "normal"},   {State::hover, "hover"},       {State::active, "active"},
    {State::pressed, "pressed"}, {State::disabled, "disabled"},
};

// Draws a charcoal pill patch with the button on it, the way a PillBar shows it.
void drawOnPill(QPainter& painter, HUDButton& button, QPointF at)
{
    // The patch is 16 wider than the button, 8 on each side, and 56 high. The button is centred in
    // it: one 40 high starts 8 down, a mask button 32 high starts 12 down.
    const QRectF patch(at, QSizeF(button.width() + 16, 56));
    painter.fillPath(continuousRoundedRectPath(patch, 14), paletteCharcoal());
    const QPointF origin = patch.topLeft() + QPointF(8, (56 - button.height()) / 2);
    // DrawChildren alone leaves out DrawWindowBackground, so the widget's own background does not
    // cover the charcoal patch just painted.
    button.render(&painter, origin.toPoint(), QRegion(), QWidget::DrawChildren);
}

// One row per identifier and one column per state. Each cell builds its own button, so a hover or
// press never carries over into the next cell.
QImage buttonSheet(bool dark)
{
    const double cellWidth = 200, rowHeight = 62, labelWidth = 120;
    // Five states give a width of 120 + 5 * 200 = 1120 points. The first 30 points of the height
    // hold the column headings.
    QImage image = canvas({labelWidth + cellWidth * kStates.size(), 30 + rowHeight * identifiers().size()}, dark);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(dark ? Qt::white : Qt::black);
    for (qsizetype c = 0; c < kStates.size(); ++c) {
        painter.drawText(QPointF(labelWidth + cellWidth * c + 8, 20), kStates[c].second);
    }
    for (qsizetype r = 0; r < identifiers().size(); ++r) {
        const double y = 30 + rowHeight * r;
        painter.setPen(dark ? Qt::white : Qt::black);
        painter.drawText(QPointF(8, y + 32), identifiers()[r]);
        for (qsizetype c = 0; c < kStates.size(); ++c) {
            HUDButton button(identifiers()[r]);
            switch (kStates[c].first) {
            case State::normal:
                break;
            case State::hover:
                enter(button);
                break;
            case State::active:
                button.setActive(true);
                break;
            case State::pressed:
                // The press is near the right edge, at half height, because mask buttons are lower
                // than the others. On a stepper it holds the plus part.
                pressAt(button, QPointF(button.width() - 8, button.height() / 2));
                break;
            case State::disabled:
                button.setEnabled(false);
                break;
            }
            drawOnPill(painter, button, {labelWidth + cellWidth * c, y});
        }
    }
    return image;
}

// Values that change what a button draws.
QImage variantsSheet(bool dark)
{
    // The function runs once on a freshly built button, just before it is drawn.
    struct Variant {
        QString identifier;
        std::function<void(HUDButton&)> set;
    };
    // Each entry becomes one row, from top to bottom. An identifier may appear several times,
    // since every entry gets a button of its own.
    const QList<Variant> variants = {
        {"stitchColor", [](HUDButton& b) { b.setSwatchColor(Qt::transparent, HUDButton::SwatchField::ink); }},
        {"stitchColor", [](HUDButton& b) { b.setSwatchColor(Qt::white, HUDButton::SwatchField::ink); }},
        {"ink", [](HUDButton& b) { b.setSwatchColor(paletteAccentBlue(), HUDButton::SwatchField::ink); }},
        {"noteColor", [](HUDButton& b) { b.setSwatchColor(QColor(20, 20, 24), HUDButton::SwatchField::ink); }},
        {"noteColor", [](HUDButton& b) { b.setSwatchColor(QColor(255, 214, 10), HUDButton::SwatchField::ink); }},
        {"maskBlack",
         [](HUDButton& b) {
             b.setSwatchColor(QColor(0xE8, 0x36, 0x2C), HUDButton::SwatchField::maskColor);
             b.setMaskLabel("Red");
         }},
        {"noteSize",
         [](HUDButton& b) {
             b.setStepperText("24px");
             b.setStepperCanIncrease(false);
         }},
        {"noteSize",
         [](HUDButton& b) {
             // x 50 lies between the minus part, which ends at 30, and the plus part, which starts
             // at 74. The row thus shows the middle held down beside a minus that may not be used.
             b.setStepperCanDecrease(false);
             pressAt(b, {50, 20});
         }},
        {"wmSize", [](HUDButton& b) { b.setSliderValue(10); }},
        {"wmSize", [](HUDButton& b) { b.setSliderValue(0.4); }},
        {"wmMargin", [](HUDButton& b) { b.setSliderValue(0.001); }},
        {"wmMargin", [](HUDButton& b) { b.setSliderValue(0.12); }},
        {"stitchGap", [](HUDButton& b) { b.setSliderValue(40); }},
        {"stitchGap", [](HUDButton& b) { b.setSliderValue(80); }},
        {"stitchBorder", [](HUDButton& b) { b.setSliderValue(24); }},
        {"stitchBorder",
         [](HUDButton& b) {
             // A press on a slider starts a drag, and as no release follows, the button is drawn
             // in the middle of it.
             pressAt(b, {90, 20});
         }},
    };
    const double rowHeight = 62;
    // Leaves 10 points above the first row; each 62-point row holds a 56-point patch and a gap of
    // 6.
    QImage image = canvas({420, 20 + rowHeight * variants.size()}, dark);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    for (qsizetype i = 0; i < variants.size(); ++i) {
        HUDButton button(variants[i].identifier);
        variants[i].set(button);
        drawOnPill(painter, button, {12, 10 + rowHeight * i});
    }
    return image;
}

// Works in two passes, because the canvas needs its size before anything can be painted: the first
// builds and measures the bars, the second draws and deletes them.
QImage pills(bool dark)
{
    // The number is the width handed to layoutButtons; 0 skips that call and keeps the layout
    // setButtons made. Some groups are listed twice, with and without a width, to show both
    // layouts.
    const QList<std::pair<ToolGroups, double>> cases = {
        {{{"copy", "save"}, {"close"}}, 0},
        {{{"copy", "save"}, {"close"}}, 100},
        {{{"arrow", "rect", "pen", "mosaic", "ink"},
          {"note", "noteSize", "noteColor"},
          {"undo"},
          {"copy", "save", "share", "options"},
          {"done"}},
         0},
        {{{"arrow", "rect", "pen", "mosaic", "ink"},
          {"note", "noteSize", "noteColor"},
          {"undo"},
          {"copy", "save", "share", "options"},
          {"done"}},
         480},
        {{{"redact", "manual"}, {"style", "maskBlack", "maskMosaic"}, {"annotCancel", "done"}}, 0},
        {{{"wm", "wmLogo", "wmText"}, {"wmSize", "wmColor", "wmMargin"}, {"wmClear", "wmCancel", "done"}}, 0},
        {{{"stitchVertical", "stitchHorizontal"},
          {"stitchGap", "stitchBorder", "stitchColor"},
          {"stitchCancel", "done"}},
         0},
        {{{"annot", "picker", "text", "ruler"}, {"copy", "save", "close"}}, 0},
    };
    QList<PillBar*> bars;
    double height = 24, width = 200;
    for (const auto& [groups, available] : cases) {
        auto* bar = new PillBar;
        // Takes off any graphics effect set on the bar, so that render paints the plain pill.
        bar->setGraphicsEffect(nullptr);
        bar->setButtons(groups, nullptr, nullptr);
        if (available > 0) {
            // Has to come after setButtons, which supplies the buttons, and before the bar's width
            // and height are read below.
            bar->layoutButtons(available);
        }
        if (groups.first().contains("arrow")) {
            bar->button("arrow")->setActive(true);
        }
        // The test looks at the first group, but maskBlack sits in the second. A case that opens
        // with redact must therefore also list maskBlack, as the result of button() is used
        // unchecked.
        if (groups.first().contains("redact")) {
            bar->button("maskBlack")->setActive(true);
        }
        bars.append(bar);
        // Each bar adds its height and a gap of 24, on top of the 24 that height starts with. Two
        // bars 56 high would need 24 + 80 + 80 = 184.
        height += bar->height() + 24;
        width = std::max(width, bar->width() + 48.0);
    }
    QImage image = canvas({width, height}, dark);
    QPainter painter(&image);
    double y = 24;
    for (PillBar* bar : bars) {
        bar->render(&painter, QPoint(24, int(y)), QRegion(), QWidget::DrawChildren);
        y += bar->height() + 24;
        // The bars have no parent, so nothing else would delete them.
        delete bar;
    }
    return image;
}

QImage symbols()
{
    const QStringList names = registeredSymbols();
    const double cell = 64;
    // Six symbols to a row, with the row count rounded up: 12 names give 17 / 6 = 2 rows, 13 give
    // 18 / 6 = 3.
    QImage image = canvas({cell * 6, cell * ((names.size() + 5) / 6)}, true);
    QPainter painter(&image);
    for (qsizetype i = 0; i < names.size(); ++i) {
        // Index 7 lands in column 1 of row 1, at (64, 64).
        const QPointF at(cell * (i % 6), cell * (i / 6));
        painter.fillRect(QRectF(at + QPointF(4, 4), QSizeF(cell - 8, cell - 8)), paletteCharcoal());
        painter.drawImage(QRectF(at + QPointF(14, 10), QSizeF(36, 36)), symbolImage(names[i], 36, Qt::white, kScale));
        QFont font = painter.font();
        font.setPixelSize(7);
        painter.setFont(font);
        painter.setPen(QColor(255, 255, 255, 160));
        painter.drawText(QRectF(at.x() + 4, at.y() + 46, cell - 8, 14), Qt::AlignCenter, names[i]);
    }
    return image;
}

} // namespace

// The order matters: the application object comes before any widget, the sample buttons before the
// first call of identifiers(), and the services before the first button, which reads its starting
// values from the preferences. Returns 2 for a missing argument and 1 when the folder or a picture
// cannot be written.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    test::addSampleToolButtons();
    if (argc < 2) {
        std::fprintf(stderr, "usage: toolbar_gallery <output folder>\n");
        return 2;
    }
    vq::test::pinInterfaceFont();
    // Defaults only, time that stands still and no sound: the pictures never depend on the user's files.
    platform::installService<platform::Preferences>(std::make_shared<platform::MemoryPreferences>());
    platform::installService<platform::Clock>(std::make_shared<platform::FakeClock>());
    platform::installService<platform::SoundOutput>(std::make_shared<platform::FakeSoundOutput>());
    platform::installService<platform::Haptics>(std::make_shared<platform::FakeHaptics>());
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // mkpath also makes missing parent folders and succeeds when the folder is already there, so a
    // second run into the same place works.
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "toolbar_gallery: cannot make %s\n", qPrintable(folder));
        return 1;
    }
    bool ok = true;
    for (bool dark : {false, true}) {
        const QString look = dark ? "dark" : "light";
        // &= does not short-circuit, so after a failed save the remaining pictures are still drawn
        // and written, and the exit code reports the failure.
        ok &= save(buttonSheet(dark), folder, "buttons-" + look + ".png");
        ok &= save(variantsSheet(dark), folder, "variants-" + look + ".png");
        ok &= save(pills(dark), folder, "pills-" + look + ".png");
    }
    ok &= save(symbols(), folder, "symbols.png");
    return ok ? 0 : 1;
}
