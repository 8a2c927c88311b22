// Writes PNGs of the shared controls for a person to look at: every status-label tone and every
// prompt example, in the dark and the light look. Usage: skin_gallery <output folder>
#include "skin/HUDLabel.h"
#include "skin/OverlayPromptLayer.h"
#include "skin/Palette.h"
#include "skin/RoundedRectPath.h"

#include "SkinTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QPainter>

#include <cstdio>

using namespace vq;
using namespace vq::skin;

namespace {

QImage canvas(QSize points, bool dark)
{
    return test::galleryCanvas(points, dark);
}

bool save(const QImage& image, const QString& folder, const QString& name)
{
    return test::saveGalleryImage(image, folder, name);
}

// One row of the label sheet. The fields are handed to HUDLabel::setText in this order; an empty
// `tone` leaves the choice to the label, which works it out from the text.
struct LabelCase {
    QString text;
    bool tip;
    bool failure;
    std::optional<HUDLabel::Tone> tone;
    double maximumWidth;
};

// Stacks one label per case down the sheet, each at its own height, so wrapped labels push the
// later ones down.
QImage labels(bool dark)
{
    const QList<LabelCase> cases = {
        {"双击预览 · 单击复制 · 长按多选", false, false, {}, 420},
        {"正在识别文字…", false, false, {}, 420},
        {"测量数据已复制", false, false, {}, 420},
        {"已撤销一步", false, false, {}, 420},
        {"保存失败：磁盘已满", false, true, {}, 420},
        {"Copied to the clipboard", false, false, {}, 420},
        {"Drag to move · Esc to cancel", false, false, {}, 420},
        {"箭头 · A", true, false, {}, 420},
        {"", false, false, {}, 420},
        {"A long result that has to wrap onto more lines because the surface it sits on is narrow · "
         "and then goes on far beyond three lines so that the last visible line must end in an ellipsis",
         false, false, HUDLabel::Tone::success, 260},
        {"已保存到 图片/Vorquell/Screenshots · 点按在文件夹中显示 · 拖出可直接分享给其他应用", false, false, {}, 240},
    };
    // The widest limit is 420 and labels start at x 16, so they end by 436 and stay inside the 460
    // points. The height is fixed: adding cases may need a taller canvas.
    QImage image = canvas({460, 560}, dark);
    QPainter painter(&image);
    double y = 12;
    for (const LabelCase& c : cases) {
        HUDLabel label;
        label.setDark(dark);
        label.setGraphicsEffect(nullptr); // shadows spill outside the label; not part of its own pixels
        label.setText(c.text, c.tip, c.failure, c.tone, c.maximumWidth);
        // DrawChildren without DrawWindowBackground keeps Qt from filling the label's rectangle
        // first, so the canvas shows around the rounded corners and through translucent parts.
        label.render(&painter, QPoint(16, int(y)), QRegion(), QWidget::DrawChildren);
        // The height is known only after setText. A label 30 high at y 12 puts the next one at 12
        // + 30 + 8 = 50.
        y += label.height() + 8;
    }
    return image;
}

// Paints each example at its preferred width, centred, then repeats two of them under tighter
// limits to show how the prompt copes with little room.
QImage prompts(bool dark)
{
    const QStringList examples = {
        "拖动框选截图 · Esc / 右键取消",
        "点击锁定此框体尺寸 · 松开 ⌥ 回窗口锚定 · 空格切回自由测量",
        "已选全屏 · 按回车或点顶部开始 · Esc 取消",
        "拖动测量（靠近边缘自动磁吸 · ⌘ 取消）· 空格锚定窗口 · Shift 横/竖 · Esc 退出",
        "拖动框内平移，拽边角调大小 · ⌘ 跳过吸附 · 回车确定",
        "Drag to select · Esc or Right-click to cancel",
        "Press Return to start · Esc to cancel",
        "Hold ⌥ to snap to windows · Space to move · Esc to cancel",
        "Ziehen zum Auswählen · Esc oder Rechtsklick abbrechen",
        "ドラッグで選択 · Escでキャンセル",
        "空格 锚定窗口",
    };
    const double width = 640;
    // The 3 stands for the extra narrow prompts at the end. Eleven examples give 14 rows of 60, or
    // 840 points, while rows advance by only 52; another `place` call should raise the number with
    // it.
    QImage image = canvas({int(width), 60 * (int(examples.size()) + 3)}, dark);
    QPainter painter(&image);
    double y = 14;
    // One layer serves all the rows. It keeps its text and font size between calls, so `place` has
    // to set both before asking for a width.
    OverlayPromptLayer layer;
    layer.setDark(dark);
    auto place = [&](const QString& text, double maximum, double size) {
        layer.setString(text);
        layer.setPromptFontSize(size);
        const double w = layer.preferredWidth(maximum);
        // Centres the prompt: a width of 400 on the 640 canvas starts at x 120. The 34-point
        // height and the step of 52 leave 18 points between rows.
        layer.paint(painter, QRectF((width - w) / 2, y, w, 34));
        y += 52;
    };
    for (const QString& text : examples) {
        // The limit of 616 corresponds to a margin of 12 on either side of the canvas.
        place(text, width - 24, 12.5);
    }
    // Narrow places: compact metrics, then scaled down and clipped.
    place(examples[3], 430, 12.5);
    place(examples[3], 300, 12.5);
    place(examples[0], 600, 12);
    return image;
}

// Lays out named swatches in a grid, with the brand gradient below them once as a bar and once as
// a ring.
QImage palette()
{
    const QList<QPair<QString, QColor>> colours = {{"Graphite", paletteGraphite()},
                                                   {"Charcoal", paletteCharcoal()},
                                                   {"Slate", paletteSlate()},
                                                   {"AccentBlue", paletteAccentBlue()},
                                                   {"DeepBlue", paletteDeepBlue()},
                                                   {"AlertRed", paletteAlertRed()},
                                                   {"Amber", paletteAmber()},
                                                   {"LightAmber", paletteLightAmber()},
                                                   {"Orange", paletteOrange()},
                                                   {"DeepOrange", paletteDeepOrange()},
                                                   {"Magenta", paletteMagenta()},
                                                   {"Aubergine", paletteAubergine()},
                                                   {"Cream", paletteCream()},
                                                   {"Teal", paletteTeal()},
                                                   {"Blue", paletteBlue()},
                                                   {"Purple", palettePurple()},
                                                   {"Mist", paletteMist()},
                                                   {"Silver", paletteSilver()},
                                                   {"Ink", paletteInk()}};
    QImage image = canvas({520, 330}, false);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < colours.size(); ++i) {
        // Five cells to a row: colour 7 falls in column 2 of row 1, at x 212 and y 68. The 19
        // colours fill four rows, the last captioned at y 222. There is no room for a fifth row,
        // which would start at 236 and run into the bar at 240.
        const QRectF cell(12 + (i % 5) * 100, 12 + (i / 5) * 56, 90, 30);
        painter.fillPath(continuousRoundedRectPath(cell, 9), colours[i].second);
        painter.setPen(Qt::black);
        painter.setFont(QFont("DejaVu Sans", 8));
        painter.drawText(QPointF(cell.left(), cell.bottom() + 12), colours[i].first);
    }
    // Start and end match the bar's edges, 12 and 12 + 496 = 508, so the whole gradient is visible
    // with nothing repeated or cut.
    QLinearGradient brand(12, 0, 508, 0);
    brand.setStops(brandGradient(1.0));
    painter.fillPath(continuousRoundedRectPath({12, 240, 496, 24}, 12), brand);
    // The gradient shares its centre with the circle drawn below, so colours change along the
    // ring. An angle of 90 starts it at the top, and Qt runs it counter-clockwise from there.
    QConicalGradient ring(QPointF(260, 298), 90);
    QGradientStops stops;
    for (int i = 0; i < brandGradientColors().size(); ++i) {
        // Colours and locations are paired by index, so the location list must be at least as long
        // as the colour list.
        stops.append({brandGradientLocations()[i], brandGradientColors()[i]});
    }
    ring.setStops(stops);
    painter.setPen(QPen(QBrush(ring), 6));
    painter.setBrush(Qt::NoBrush);
    // A pen of 6 on radius 22 covers radii 19 to 25, so the ring reaches from y 273 to 323: clear
    // of the bar, which ends at 264, and inside the 330-point canvas.
    painter.drawEllipse(QPointF(260, 298), 22, 22);
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    // Has to exist before any label is built, because Qt widgets cannot be created without it.
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("skin-gallery");
    // mkpath also succeeds when the folder is already there, so repeated runs can use the same
    // one.
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "skin_gallery: cannot create %s\n", qPrintable(folder));
        return 1;
    }
    test::pinInterfaceFont();
    bool ok = true;
    for (const bool dark : {true, false}) {
        const QString look = dark ? "dark" : "light";
        // The save stands before `&& ok` so that it runs even after an earlier failure. With the
        // operands swapped, one failed image would skip all the later ones.
        ok = save(labels(dark), folder, "labels-" + look + ".png") && ok;
        ok = save(prompts(dark), folder, "prompts-" + look + ".png") && ok;
    }
    ok = save(palette(), folder, "palette.png") && ok;
    // A single image that could not be saved is enough for a failing exit code.
    return ok ? 0 : 1;
}
