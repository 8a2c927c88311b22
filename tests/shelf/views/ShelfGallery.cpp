// Writes PNGs of the shelf's drawing for a person to look at: cards in every state and kind,
// the round buttons, the handle and its selection bar, the cord with a pluck, a drop pin and a
// snap, the status pill, the button effects, the stack drag image, a drag preview and a whole
// shelf, each in the light and the dark look.
// Usage: shelf_gallery <output folder>
#include "foundation/Localized.h"
#include "platform/FakeClock.h"
#include "platform/FakeScreens.h"
#include "platform/Services.h"
#include "shelf/views/CardDrawing.h"
#include "shelf/views/Cord.h"
#include "shelf/views/EffectsLayer.h"
#include "shelf/views/FilmCard.h"
#include "shelf/views/FilmShelfView.h"
#include "shelf/views/HandleDrawing.h"
#include "shelf/views/RoundActionButton.h"
#include "shelf/views/StackDragImage.h"
#include "shelf/views/StatusPill.h"

#include "ShelfPictures.h"
#include "SkinTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QTemporaryFile>

#include <array>

using namespace vq;
using namespace vq::shelf;
using shelf::test::fakeScreenshot;
using shelf::test::filmRecord;

namespace {

// Renders the shelf's drawing functions, and one real shelf widget, into PNG pages in a light and
// a dark look. A page function typically builds a list of cases by copying a base look and
// changing a few fields, then walks the list, moves the painter to a cell and draws there in local
// coordinates. Animations are frozen by passing fixed elapsed times and blend values. The main
// function installs the fake clock and screens before any page is drawn, saves what the page
// functions return, and folds failed saves and cut translations into the exit code.
constexpr double kScale = 2.0;

QImage page(QSizeF points, bool dark)
{
    // Sizes are rounded to whole points. statusLanguagePage calls galleryCanvas itself because it
    // needs scales other than this fixed one.
    return vq::test::galleryCanvas(points.toSize(), dark, kScale);
}

void label(QPainter& painter, QPointF at, const QString& text, bool dark)
{
    // Saving and restoring keeps the small font and the pen from leaking into whatever is drawn
    // next. The position is the start of the text's baseline, so the letters rise above it.
    painter.save();
    painter.setPen(dark ? QColor(230, 232, 238) : QColor(40, 44, 52));
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 7));
    painter.drawText(at, text);
    painter.restore();
}

QString savedFile()
{
    // Static, so the file stays on disk until the program exits; a local object would delete it on
    // return and leave a path to nothing. The name exists only once the file has been opened, and
    // a failed open is tried again on the next call.
    static QTemporaryFile file;
    if (!file.isOpen()) {
        file.open();
    }
    return file.fileName();
}

struct CardCase {
    QString name;
    CardLook look;
    // Kept beside the look because the border is not part of it: cardsPage paints it in a separate
    // call after the card.
    bool border = false;
};

CardLook cardLook(FilmRecord record, QImage thumbnail, double boxWidth, bool dark)
{
    CardLook look;
    // The thumbnail's size takes part in the fit, and a null image passes nullopt in its place.
    // Both arguments are read here, before they are moved into the look below.
    const CardFit fit =
        cardThumbnailFit(record, thumbnail.isNull() ? std::nullopt : std::optional(QSizeF(thumbnail.size())), 2,
                         boxWidth, kCardBoxHeight);
    look.film = QRectF((boxWidth - fit.frameSize.width()) / 2, 3, fit.frameSize.width(), fit.frameSize.height());
    look.imageSize = fit.imageSize;
    look.record = std::move(record);
    look.thumbnail = std::move(thumbnail);
    look.dark = dark;
    return look;
}

QList<CardCase> cardCases(bool dark)
{
    // Shared by the cases that differ only in state, so that the picture itself does not distract
    // from the difference.
    const QImage shot = fakeScreenshot(340, 212, 210);
    QList<CardCase> cases;
    cases.append({"normal", cardLook(filmRecord(2880, 1800), shot, 170, dark)});
    CardCase hot{"hot", cardLook(filmRecord(2880, 1800), shot, 170, dark)};
    hot.look.hot = true;
    cases.append(hot);
    // Copied from the hot case, so it is hot and pressed together; a change to the hot case
    // carries over.
    CardCase pressed = hot;
    pressed.name = "pressed";
    pressed.look.pressed = true;
    cases.append(pressed);
    CardCase latest{"latest capture", cardLook(filmRecord(2880, 1800), fakeScreenshot(340, 212, 30), 170, dark), true};
    cases.append(latest);
    CardCase select{"select mode", cardLook(filmRecord(2880, 1800), shot, 170, dark)};
    select.look.selectMode = true;
    cases.append(select);
    CardCase chosen = select;
    chosen.name = "chosen 3";
    chosen.look.comparisonIndex = 3;
    cases.append(chosen);
    // Keeps select mode from the case it is copied from; the two-digit number shows whether it
    // still fits the circle.
    CardCase chosen12 = chosen;
    chosen12.name = "chosen 12";
    chosen12.look.comparisonIndex = 12;
    cases.append(chosen12);
    CardCase ghost{"dragged out", cardLook(filmRecord(2880, 1800), shot, 170, dark)};
    ghost.look.draggingOut = true;
    cases.append(ghost);

    // The same record serves both the plain and the select mode case, so the pair shows what
    // select mode does to a video.
    FilmRecord video = filmRecord(1920, 1080, QStringLiteral("video"));
    video.duration = 83;
    cases.append({"recording", cardLook(video, fakeScreenshot(320, 180, 280), 170, dark)});
    CardCase videoSelect{"video in select mode", cardLook(video, fakeScreenshot(320, 180, 280), 170, dark)};
    videoSelect.look.selectMode = true;
    cases.append(videoSelect);
    // One record carrying several marks at once. It is drawn in a box 170 points wide and again in
    // one of 96, where its badges have less room.
    FilmRecord saved = filmRecord(2880, 1800);
    saved.revision = 2;
    saved.savedRevision = 2;
    saved.savedFilePath = savedFile();
    saved.compared = true;
    cases.append({"edited compared saved", cardLook(saved, fakeScreenshot(340, 212, 150), 170, dark)});
    cases.append({"narrow badges", cardLook(saved, fakeScreenshot(340, 212, 150), 96, dark)});
    // At scale 2 this picture is only 50 x 30 points, small enough to be padded with paper.
    cases.append({"small padded", cardLook(filmRecord(100, 60), fakeScreenshot(100, 60, 100), 170, dark)});
    // The record is 1 to 3 while its thumbnail is 250 x 200, so this case shows a fit where the
    // two proportions disagree.
    cases.append({"tall", cardLook(filmRecord(1000, 3000), fakeScreenshot(250, 200, 330), 170, dark)});
    // The record has no pixel size of its own, so the thumbnail's 240 x 320 is the only size the
    // fit gets.
    FilmRecord pdf = filmRecord(0, 0, QStringLiteral("file"));
    pdf.payloadExtension = QStringLiteral("pdf");
    // Within this function the name hides the page() helper above, so the helper cannot be called
    // from here on.
    QImage page(240, 320, QImage::Format_ARGB32_Premultiplied);
    page.fill(QColor(250, 250, 250));
    {
        // The inner scope ends this painter before the image is handed to the look.
        QPainter p(&page);
        p.fillRect(QRectF(24, 30, 190, 14), QColor(60, 64, 72));
        for (int i = 0; i < 9; ++i) {
            // The widths cycle through 170, 140 and 110, like ragged lines of text. The last line
            // starts at 70 + 24 * 8 = 262 and so stays inside the 320 pixels.
            p.fillRect(QRectF(24, 70 + 24 * i, 170 - (i % 3) * 30, 8), QColor(180, 184, 192));
        }
    }
    cases.append({"pdf", cardLook(pdf, page, 170, dark)});
    // A null image makes cardLook fit the frame from the record alone.
    cases.append({"no thumbnail yet", cardLook(filmRecord(2880, 1800), QImage(), 170, dark)});
    return cases;
}

QImage cardsPage(bool dark)
{
    const QList<CardCase> cases = cardCases(dark);
    const int columns = 4;
    const double cellW = 200, cellH = 190;
    // Rounds up, so a partly filled last row still gets its space: 16 cases make (16 + 3) / 4 = 4
    // rows, and 17 would make 5.
    const int rows = int((cases.size() + columns - 1) / columns);
    QImage image = page({columns * cellW + 20, rows * cellH + 20}, dark);
    QPainter painter(&image);
    for (qsizetype i = 0; i < cases.size(); ++i) {
        // The integer division picks the row and the remainder the column. Case 5 is in row 1,
        // column 1, so it starts at x = 10 + 200 + 15 = 225 and y = 10 + 190 + 16 = 216.
        const QPointF origin(10 + (i % columns) * cellW + 15, 10 + (i / columns) * cellH + 16);
        label(painter, origin + QPointF(0, -4), cases[i].name, dark);
        painter.save();
        painter.translate(origin);
        drawFilmCard(painter, cases[i].look, defaultTextMeasure());
        if (cases[i].border) {
            // Drawn after the card so that it lies on top, and before the restore because the
            // film's rectangle is in the card's own coordinates.
            drawRecentBorder(painter, cases[i].look.film, {true, 0.6, false, false});
        }
        painter.restore();
    }
    return image;
}

QImage buttonsPage(bool dark)
{
    struct Case {
        // A bare pointer is enough because the names are string literals, which live as long as
        // the program.
        const char* name;
        RoundButtonLook look;
    };
    QList<Case> cases;
    const auto make = [dark](const char* symbol) {
        RoundButtonLook look;
        look.symbol = QString::fromLatin1(symbol);
        look.dark = dark;
        return look;
    };
    // Six symbols, each plain and then hot, give twelve cases, which fill exactly two rows of six.
    for (const char* symbol : {"plus", "ellipsis", "viewfinder", "scroll", "record.circle", "trash"}) {
        cases.append({symbol, make(symbol)});
        RoundButtonLook hot = make(symbol);
        hot.hot = true;
        cases.append({"hot", hot});
    }
    RoundButtonLook undo = make("ellipsis");
    undo.highlightUndo = true;
    // Above the 0.8 under which the ring gets no fainter, so this shows the ring near its full
    // strength.
    undo.manageUndoBreath = 0.95;
    cases.append({"undo ring", undo});
    RoundButtonLook minus = make("trash");
    minus.compactMinusStyle = true;
    cases.append({"minus", minus});
    // The list already holds a copy of the plain minus, so changing the variable now affects only
    // the case appended next.
    minus.hot = true;
    cases.append({"minus hot", minus});
    RoundButtonLook picker = make("viewfinder");
    picker.pickerActive = true;
    cases.append({"picker open", picker});
    RoundButtonLook pulse = make("scroll");
    pulse.pulseAlpha = 0.6;
    cases.append({"pulse", pulse});
    RoundButtonLook drop = make("plus");
    // Blends and alphas are set by hand, since nothing animates here; each such case is one frozen
    // moment.
    drop.plusBackingBlend = drop.plusTintBlend = 1;
    drop.plusRotateBlend = 0.5;
    cases.append({"drop hover", drop});
    RoundButtonLook landing = make("plus");
    landing.plusLandFlashAlpha = 0.3;
    landing.plusLandRimAlpha = 0.8;
    landing.plusBackingBlend = landing.plusTintBlend = 0.7;
    cases.append({"landing", landing});
    const double cell = 70;
    const int columns = 6;
    const int rows = int((cases.size() + columns - 1) / columns);
    QImage image = page({columns * cell + 20, rows * cell + 20}, dark);
    QPainter painter(&image);
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const QPointF origin(10 + (i % columns) * cell, 10 + (i / columns) * cell);
        label(painter, origin + QPointF(4, 10), QString::fromLatin1(cases[i].name), dark);
        painter.save();
        painter.translate(origin + QPointF(22, 26));
        // The compact minus is drawn at 20 points instead of 26, from the same top-left corner, so
        // its centre sits a little higher and further left than its neighbours'.
        const double side = cases[i].look.compactMinusStyle ? 20 : 26;
        drawRoundActionButton(painter, cases[i].look, {side, side});
        painter.restore();
    }
    return image;
}

QImage handlePage(bool dark)
{
    struct Case {
        QString name;
        HandleLook look;
        // Each case brings its own size, because the handle is drawn into whatever size it is
        // given and the cases range from 76 x 24 to 440 x 30.
        QSizeF size;
    };
    QList<Case> cases;
    const auto make = [dark](int count, bool expanded) {
        HandleLook look;
        look.dark = dark;
        look.state.count = count;
        look.state.expanded = expanded;
        return look;
    };
    cases.append({"collapsed, 3 films", make(3, false), {76, 24}});
    cases.append({"expanded", make(3, true), {76, 24}});
    HandleLook empty = make(0, true);
    empty.showsEmptyLabel = true;
    cases.append({"empty shelf", empty, {200, 24}});
    HandleLook accent = make(4, true);
    accent.accentAlpha = 0.8;
    accent.active = true;
    cases.append({"accent pulse, hot", accent, {76, 24}});
    HandleLook fused = make(5, false);
    // The gap takes up half of the 240 points this case is drawn in.
    fused.state.fusedIslandGapWidth = 120;
    cases.append({"fused with the island", fused, {240, 32}});
    // Three amounts chosen, each with a different hover: none at 0, the compare zone at 2, and the
    // grab zone at 5. Five is also past the four pictures that the status text names as the limit
    // for comparing, and there the preferred action is stitching.
    for (int k : {0, 2, 5}) {
        HandleLook bar = make(6, true);
        bar.state.selectMode = true;
        bar.state.comparisonCount = k;
        bar.state.preferredMultiAction = ShelfMultiAction::compare;
        if (k == 2) {
            bar.hoveredZone = HandleZone::compare;
        }
        if (k == 5) {
            bar.hoveredZone = HandleZone::grab;
            bar.state.preferredMultiAction = ShelfMultiAction::stitchVertical;
        }
        const QRectF bounds(0, 0, 440, 30);
        // The zones are computed from the state, so this has to come after the count and the
        // preferred action are set. The bounds must be the size the bar is drawn at, or hover
        // areas and drawing would not line up.
        bar.zones = handleZoneLayout(bar.state, bounds, defaultTextMeasure());
        cases.append({QStringLiteral("selection bar, %1 chosen").arg(k), bar, bounds.size()});
    }
    QImage image = page({480, 30 + cases.size() * 52.0}, dark);
    QPainter painter(&image);
    for (qsizetype i = 0; i < cases.size(); ++i) {
        // Rows are 52 points apart, and the handle starts 12 below its row's origin to leave room
        // for the label. Even the 32-point fused handle ends at 44, before the next row begins.
        const QPointF origin(20, 20 + i * 52.0);
        label(painter, origin + QPointF(0, 6), cases[i].name, dark);
        painter.save();
        painter.translate(origin + QPointF(0, 12));
        drawHandle(painter, cases[i].look, cases[i].size);
        painter.restore();
    }
    return image;
}

QImage cordPage(bool dark)
{
    const double W = 560;
    QList<CordLook> looks;
    CordLook base;
    base.width = W;
    base.height = 150;
    base.dark = dark;
    base.cardFrames = {QRectF(60, 45, 130, 81), QRectF(210, 45, 130, 81), QRectF(360, 45, 90, 100)};
    // One angle for each card, matched by position with the frames above; the third card hangs
    // still.
    base.windAngles = {0.04, -0.02, 0};
    QPainterPath button;
    button.addEllipse(QRectF(W - 60, 7, 21, 21));
    // Gives the cord the outline of a round button near its right end, 21 points wide and starting
    // 60 points from the edge.
    base.controlOutlines = {button};
    looks.append(base);
    CordLook plucked = base;
    // The displacement is evaluated for one fixed moment, so the pluck looks the same on each run.
    plucked.pluck = {280, pluckDisplacementAt(-4.2, 0.05)};
    looks.append(plucked);
    CordLook drop = base;
    drop.incomingDropSlot = QRectF(470, 50, 60, 60);
    drop.incomingDropTargeted = true;
    // Indices start at 0, so this is the card that the label calls card 2.
    drop.unclippedIndices = {1};
    looks.append(drop);
    CordLook snap = base;
    snap.cardFrames = {QRectF(60, 45, 130, 81)};
    snap.snaps = {{{0, 45, -3, 1}, 0, 0, true}};
    // Stands in for the running time, so the snap is caught at a fixed stage.
    snap.now = 0.11;
    looks.append(snap);
    QImage image = page({W + 20, 20 + looks.size() * 160.0}, dark);
    // The names are matched with the looks by index. A look added above needs its name at the same
    // place here, or the loop reads past the end of this array.
    QPainter painter(&image);
    const char* names[] = {"resting, two cards swaying", "plucked", "drop pin targeted, card 2 unclipped",
                           "hanger snap, 0.11 s"};
    for (qsizetype i = 0; i < looks.size(); ++i) {
        const QPointF origin(10, 10 + i * 160.0);
        label(painter, origin + QPointF(4, 10), QString::fromLatin1(names[i]), dark);
        painter.save();
        painter.translate(origin);
        drawCord(painter, looks[i]);
        for (qsizetype c = 0; c < looks[i].cardFrames.size(); ++c) {
            // The cards are only translucent rectangles, drawn over the cord so that it can still
            // be seen behind them. They are not turned by the wind angles.
            painter.fillRect(looks[i].cardFrames[c], dark ? QColor(60, 64, 74, 120) : QColor(255, 255, 255, 140));
        }
        painter.restore();
    }
    return image;
}

QImage statusPage(bool dark)
{
    struct Case {
        StatusPillLook look;
        // The room offered to the pill; 0 stands for the usual 400 points. The last case offers
        // 190 to show a text that has to be shortened.
        double width;
    };
    const QList<Case> cases = {
        {{QStringLiteral("已复制 · Ctrl+V 粘贴"), false, false, dark}, 0},
        {{QStringLiteral("已移除 2 项 · 30秒内点 ⋯ 也可撤销"), true, true, dark}, 0},
        {{QStringLiteral("已移除 2 项 · 30秒内点 ⋯ 也可撤销"), true, true, dark, true}, 0},
        {{QStringLiteral("30秒内可在 ⋯"), true, true, dark, false, true}, 0},
        {{QStringLiteral("已移除 2 项 · 30秒内点 ⋯ 也可撤销"), true, true, dark}, 190},
    };
    // Three extra rows are reserved for the echo moments drawn after the listed cases.
    QImage image = page({420, 20 + (cases.size() + 3) * 46.0}, dark);
    QPainter painter(&image);
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const auto [width, preferred] =
            statusPillPreferredWidth(cases[i].look, cases[i].width > 0 ? cases[i].width : 400);
        // A pill with undo is 2 points taller than one without. The width is the granted one,
        // which can be smaller than the text would like.
        const QRectF frame(20, 14 + i * 46.0, width, cases[i].look.hasUndo ? 28 : 26);
        // The shadow goes first so that the pill covers it. It takes the frame in page
        // coordinates, so it is drawn before the painter is moved; the pill takes only a size and
        // draws from its own origin.
        drawStatusPillShadow(painter, frame, dark);
        painter.save();
        painter.translate(frame.topLeft());
        drawStatusPill(painter, cases[i].look, frame.size());
        painter.restore();
    }
    // The undo echo bursting out of the badge, at three moments of its run.
    const StatusPillLook undo{QStringLiteral("已移除 2 项 · 30秒内点 ⋯ 也可撤销"), true, true, dark};
    const double width = statusPillPreferredWidth(undo, 400).first;
    for (int i = 0; i < 3; ++i) {
        const double elapsed = std::array{0.3, 0.6, 1.3}[i];
        const QRectF frame(20, 14 + (cases.size() + i) * 46.0, width, 28);
        drawStatusPillShadow(painter, frame, dark);
        painter.save();
        painter.translate(frame.topLeft());
        drawStatusPill(painter, undo, frame.size());
        // The centre is optional. It can be dereferenced because this look asks for the badge and
        // its text contains the "⋯". It is relative to the pill, so the echo must be drawn before
        // the restore.
        drawUndoEcho(painter, *ellipsisBadgeCenter(undo, frame.size()), elapsed);
        painter.restore();
        label(painter, frame.bottomLeft() + QPointF(12, 13), QStringLiteral("echo %1 s").arg(elapsed), dark);
    }
    return image;
}

// The pill's texts in one shipped language, at the width a shelf of three cards gives it and in a
// narrow shelf of one card, at a desktop scale. A translation cut in the wide room where the Chinese
// reads whole counts as a problem; the narrow one cuts most texts in every language.
QImage statusLanguagePage(const QString& language, bool dark, double scale, int& problems)
{
    struct Status {
        // The Chinese text itself is the lookup key, and {0} in it is filled from the arguments.
        QString key;
        QVariantList arguments = {};
        bool undo = false;
        bool ellipsis = false;
        bool pressed = false;
    };
    const QList<Status> statuses = {
        {QStringLiteral("已复制 · Ctrl+V 粘贴")},
        {QStringLiteral("已复制文件夹 · Ctrl+V 粘贴")},
        {QStringLiteral("已复制文件 · Ctrl+V 粘贴")},
        {QStringLiteral("已复制视频文件 · Ctrl+V 粘贴")},
        {QStringLiteral("已复制录屏文件 · Ctrl+V 粘贴")},
        {QStringLiteral("已拖出文件夹")},
        {QStringLiteral("已拖出图片")},
        {QStringLiteral("已拖出录屏")},
        {QStringLiteral("已保存到「{0}」"), {QStringLiteral("Pictures")}},
        {QStringLiteral("复制失败，请重试")},
        {QStringLiteral("保存失败，内容仍在架上")},
        {QStringLiteral("无法打开图片，文件可能已移动或损坏")},
        {QStringLiteral("无法打开视频，请尝试拖出文件")},
        {QStringLiteral("无法打开该项目，原文件可能已移动")},
        {QStringLiteral("正在收取图片…")},
        {QStringLiteral("正在挂入展示架…")},
        {QStringLiteral("正在收取上一项内容，请稍候")},
        {QStringLiteral("没有可挂入的内容")},
        {QStringLiteral("挂架上限 10 项 · 已挂入前 10 项，其余 {0} 项未挂入"), {3}},
        {QStringLiteral("已满 10 项，最早 {0} 项已被顶掉"), {2}},
        {QStringLiteral("已满 10/10，再新增将顶掉最早一项")},
        {QStringLiteral("最多选择 {0} 张图片"), {10}},
        {QStringLiteral("展示架上还没有可选的图片")},
        {QStringLiteral("请至少选择 2 张图片")},
        {QStringLiteral("同步对比最多支持 4 张（已选 {0} 张）"), {5}},
        {QStringLiteral("已恢复 {0} 项"), {3}},
        {QStringLiteral("已移除 {0} 项 · 30秒内点 ⋯ 也可撤销"), {3}, true, true},
        {QStringLiteral("30秒内可在 ⋯ 撤销"), {}, true, true, true},
    };
    // The text is looked up at the moment of the call, in the language then in force, so the
    // language has to be switched before calling this.
    const auto lookOf = [dark](const Status& status) {
        return StatusPillLook{foundation::localized(status.key, status.arguments),
                              status.ellipsis,
                              status.undo,
                              dark,
                              false,
                              status.pressed};
    };
    // The first room is the wide one and the only one that can raise a problem; the loop below
    // relies on that order.
    const QList<double> rooms{400.0, 190.0};
    QImage image = vq::test::galleryCanvas(QSize(900, int(20 + statuses.size() * 36.0)), dark, scale);
    QPainter painter(&image);
    double y = 10;
    for (const Status& status : statuses) {
        // The Chinese look is built first as the yardstick, then the override moves on to the
        // page's own language. Swapping these steps would compare and draw the wrong texts.
        foundation::overrideUILanguagesForTesting(QStringList{QStringLiteral("zh-Hans")});
        const StatusPillLook chinese = lookOf(status);
        foundation::overrideUILanguagesForTesting(QStringList{language});
        const StatusPillLook look = lookOf(status);
        double x = 10;
        for (const double room : rooms) {
            const auto [width, wanted] = statusPillPreferredWidth(look, room);
            // With 400 points of room, a translation that wants 430 counts if the Chinese wants
            // 300, but not if the Chinese itself wants 410. The zh-Hans page cannot add to the
            // count, since it is compared with itself.
            if (room == rooms.first() && wanted > room && statusPillPreferredWidth(chinese, room).second <= room) {
                std::fprintf(stderr, "shelf_gallery: %s (%s, %gx) is cut in %g points\n", qPrintable(look.text),
                             qPrintable(language), scale, room);
                ++problems;
            }
            const QRectF frame(x, y, width, look.hasUndo ? 28 : 26);
            drawStatusPillShadow(painter, frame, dark);
            painter.save();
            painter.translate(frame.topLeft());
            drawStatusPill(painter, look, frame.size());
            painter.restore();
            // Advances by the room and not by the width drawn, so the narrow pills line up in a
            // column at x = 10 + 400 + 30 = 440.
            x += room + 30;
        }
        y += 36;
    }
    // The override is global, so without this reset the pages drawn later would come out in the
    // last language tested.
    foundation::overrideUILanguagesForTesting(std::nullopt);
    return image;
}

QImage effectsPage(bool dark)
{
    QList<std::pair<QString, EffectsLayerValues>> cases;
    const auto make = [dark] {
        EffectsLayerValues v;
        v.dark = dark;
        // Both centres are at 45 because the button is drawn 32 points in with a side of 26, and
        // 32 + 13 = 45. Moving the button means moving these as well.
        v.plusCenter = QPointF(45, 45);
        v.manageCenter = QPointF(45, 45);
        v.plusBaseRadius = v.manageBaseRadius = 12;
        return v;
    };
    EffectsLayerValues drag = make();
    drag.plusDrag = 1;
    drag.plusPhase = 1.3;
    drag.plusScale = 1.08;
    cases.append({"drop over the shelf", drag});
    for (double e : {0.08, 0.25, 0.5}) {
        EffectsLayerValues land = make();
        // The elapsed time picks one frame of the landing, so three cases show its start, middle
        // and later part.
        land.plusLandElapsed = e;
        cases.append({QStringLiteral("landing %1 s").arg(e), land});
    }
    for (double t : {0.15, 0.45}) {
        EffectsLayerValues echo = make();
        echo.manageEchoElapsed = t;
        echo.manageUndoElapsed = 2;
        cases.append({QStringLiteral("undo echo %1 s").arg(t), echo});
    }
    QImage image = page({20 + cases.size() * 90.0, 110}, dark);
    QPainter painter(&image);
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const QPointF origin(10 + i * 90.0, 10);
        label(painter, origin + QPointF(2, 8), cases[i].first, dark);
        painter.save();
        painter.translate(origin + QPointF(0, 12));
        drawEffectsLayer(painter, cases[i].second);
        RoundButtonLook button;
        // Depends on the order above: the first four cases, one drag and three landings, belong to
        // the plus button, and the two echoes after them to the ellipsis. A new case in the first
        // group has to shift this limit here and below.
        button.symbol = i < 4 ? QStringLiteral("plus") : QStringLiteral("ellipsis");
        button.dark = dark;
        button.highlightUndo = i >= 4;
        // Adds to the earlier move, so the effects stay behind and the button is painted over them
        // at their centre.
        painter.translate(32, 32);
        drawRoundActionButton(painter, button, {26, 26});
        painter.restore();
    }
    return image;
}

QImage stackPage(bool dark)
{
    QImage image = page({3 * 180.0 + 20, 300}, dark);
    QPainter painter(&image);
    const QList<int> counts = {1, 2, 5};
    for (qsizetype c = 0; c < counts.size(); ++c) {
        QList<StackDragItem> items;
        for (int i = 0; i < counts[c]; ++i) {
            StackDragItem item;
            // The second picture is square and the others are wide, so a stack of two or more
            // mixes shapes. The last argument steps through 40, 110, 180 and so on to give each
            // item a picture of its own.
            item.thumbnail = fakeScreenshot(320, i == 1 ? 320 : 200, 40 + 70 * i);
            items.append(item);
        }
        const StackDragImage stack = renderStackDragImage(items, 2.0);
        painter.drawImage(QPointF(10 + c * 180.0, 10), stack.image);
    }
    // Filled once and used for two previews; only the record and the thumbnail are replaced for
    // the video, so frame, scale and look stay the same for both.
    CardDragPreviewInputs in;
    in.record = filmRecord(2880, 1800);
    in.thumbnail = fakeScreenshot(340, 212, 190);
    in.restingFrame = QRectF(0, 0, 176, 140);
    in.displayScale = 2;
    in.scale = 2;
    in.dark = dark;
    const CardDragPreview preview = makeCardDragPreview(in);
    painter.drawImage(QPointF(10, 150), preview.image);
    FilmRecord video = filmRecord(1920, 1080, QStringLiteral("video"));
    video.duration = 3725;
    in.record = video;
    in.thumbnail = fakeScreenshot(320, 180, 280);
    painter.drawImage(QPointF(200, 150), makeCardDragPreview(in).image);
    return image;
}

QImage shelfPage(bool dark)
{
    // Unlike the other pages, this one paints the real widget with its card widgets. It is never
    // shown on a screen; render() draws it straight into the image.
    FilmShelfView view;
    view.resize(640, 214);
    QList<FilmCard*> cards;
    const QList<FilmRecord> records = {filmRecord(2880, 1800), filmRecord(1000, 3000),
                                       filmRecord(1920, 1080, QStringLiteral("video")), filmRecord(2880, 1800)};
    for (qsizetype i = 0; i < records.size(); ++i) {
        FilmRecord record = records[i];
        // Rising values give the cards distinct creation times in list order, while the number
        // passed to each card counts from 1.
        record.created = double(i);
        cards.append(new FilmCard(record, fakeScreenshot(340, i == 1 ? 272 : 212, 40 + 60 * int(i)), int(i) + 1));
    }
    view.setCards(cards);
    view.setDarkAppearance(dark);
    view.setCollapsed(false);
    view.setStatus(QStringLiteral("已移除 1 项 · 30秒内点 ⋯ 也可撤销"), true, true);
    view.setUndoAvailable(true, std::nullopt);
    // No event loop runs here, so the layout is asked for directly, after the size, cards, status
    // and undo state it depends on have been set.
    view.layoutShelf();
    view.setRecentCaptureHighlight(true);
    // The image has 1280 x 428 pixels for a view of 640 x 214 points, and starts out clear because
    // a new QImage is undefined. It does not use page(), so the shelf is saved without a backdrop.
    QImage image(QSize(640, 214) * kScale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(kScale);
    image.fill(Qt::transparent);
    view.render(&image);
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    // Has to exist before any widget is created or text is measured.
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: shelf_gallery <output folder>\n");
        // A separate code for wrong usage; 1 is kept for a failed save or a cut translation.
        return 2;
    }
    vq::test::pinInterfaceFont();
    auto clock = std::make_shared<platform::FakeClock>();
    // The guards are local to main, so the fakes stay in place while all the pages are drawn.
    platform::ScopedService<platform::Clock> clockGuard(clock);
    auto screens = std::make_shared<platform::FakeScreens>();
    platform::ScopedService<platform::Screens> screensGuard(screens);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    bool ok = true;
    int problems = 0;
    for (bool dark : {false, true}) {
        const QString look = dark ? QStringLiteral("dark") : QStringLiteral("light");
        // The &= evaluates its right side even when ok is already false, so one failed save does
        // not stop the remaining pages from being written.
        ok &= vq::test::saveGalleryImage(cardsPage(dark), folder, QStringLiteral("cards-%1.png").arg(look));
        ok &= vq::test::saveGalleryImage(buttonsPage(dark), folder, QStringLiteral("buttons-%1.png").arg(look));
        ok &= vq::test::saveGalleryImage(handlePage(dark), folder, QStringLiteral("handle-%1.png").arg(look));
        ok &= vq::test::saveGalleryImage(cordPage(dark), folder, QStringLiteral("cord-%1.png").arg(look));
        ok &= vq::test::saveGalleryImage(statusPage(dark), folder, QStringLiteral("status-%1.png").arg(look));
        for (const QString language : {"zh-Hans", "zh-Hant", "en", "de", "ja", "ko"}) {
            for (const double scale : {1.0, 1.5}) {
                // Yields names such as status-de-dark-1.5x.png. The counter is passed by reference
                // and keeps growing, so one text too long at both scales and in both looks adds
                // four problems.
                ok &= vq::test::saveGalleryImage(statusLanguagePage(language, dark, scale, problems), folder,
                                                 QStringLiteral("status-%1-%2-%3x.png").arg(language, look).arg(scale));
            }
        }
        ok &= vq::test::saveGalleryImage(effectsPage(dark), folder, QStringLiteral("effects-%1.png").arg(look));
        ok &= vq::test::saveGalleryImage(stackPage(dark), folder, QStringLiteral("stack-%1.png").arg(look));
        ok &= vq::test::saveGalleryImage(shelfPage(dark), folder, QStringLiteral("shelf-%1.png").arg(look));
    }
    return ok && problems == 0 ? 0 : 1;
}
