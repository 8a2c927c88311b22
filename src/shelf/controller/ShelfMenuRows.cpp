// The rows of the shelf's two whole-shelf menus: the manage button's and the handle's.
#include "shelf/controller/ShelfMenuRows.h"

#include "foundation/Localized.h"

namespace vq::shelf {

namespace {

// Builds one command row for both menus. A row is disabled when its caller says so or when its
// operation is missing.
skin::PirkMenuRow item(const QString& title, const QString& symbol, bool disabled, const std::function<void()>& action,
                       const QString& help = {})
{
    skin::PirkMenuRow row = skin::PirkMenuRow::command(title, action, symbol);
    // An empty std::function tests as false, and calling one would throw std::bad_function_call,
    // so such a row must not be clickable.
    row.disabled = disabled || !action;
    row.help = help;
    return row;
}

void appendUndoRows(skin::PirkMenuRows& rows, const ShelfMenuState& state, const ShelfMenuActions& actions)
{
    // The separator is skipped together with the row, so a menu without an undo starts straight at
    // its first real row.
    if (!state.canUndo) {
        return;
    }
    rows.append(item(foundation::localized(QStringLiteral("撤销上次丢弃（30秒内）")),
                     QStringLiteral("arrow.uturn.backward"), false, actions.undoDiscard));
    rows.append(skin::PirkMenuRow::separator());
}

// The help flag picks the layout as well as the tooltips: with it the two rows stand together and
// explain themselves, without it a separator parts them and both tooltips stay empty.
void appendSaveAndDiscard(skin::PirkMenuRows& rows, const ShelfMenuState& state, const ShelfMenuActions& actions,
                          bool help)
{
    // Both rows depend on the count of all records, not of images, so a shelf holding one PDF and
    // no image still offers them.
    rows.append(item(foundation::localized(QStringLiteral("全部保存")), QStringLiteral("square.and.arrow.down"),
                     state.records == 0, actions.saveAll,
                     help ? foundation::localized(QStringLiteral("保存到 {0}；未改动的已保存内容不会重复保存。"),
                                                  {state.screenshotFolder})
                          : QString()));
    if (!help) {
        rows.append(skin::PirkMenuRow::separator());
    }
    rows.append(
        item(foundation::localized(QStringLiteral("全部丢弃（不保存）")), QStringLiteral("trash"), state.records == 0,
             actions.discardAll,
             help ? foundation::localized(QStringLiteral("清除架上暂存，已保存的图片和录屏保留。")) : QString()));
}

} // namespace

// Puts the undo row first, then the rows of the current mode, and last saving and discarding. The
// rows are built from the state passed in, so a changed count needs a new call.
skin::PirkMenuRows manageMenuRows(const ShelfMenuState& state, const ShelfMenuActions& actions)
{
    skin::PirkMenuRows rows;
    appendUndoRows(rows, state, actions);
    const QString images = QString::number(state.images);
    const QString selected = QString::number(state.selected);
    // The mode decides which count is shown and tested: the chosen images in select mode, all
    // images otherwise. Both modes call the same stitch operations without arguments, so the
    // operation itself must know which images to join.
    if (state.selectMode) {
        rows.append(item(foundation::localized(QStringLiteral("所选 {0} 张竖向拼图"), {selected}),
                         QStringLiteral("rectangle.split.1x2"), state.selected < 2, actions.stitchVertical));
        rows.append(item(foundation::localized(QStringLiteral("所选 {0} 张横向拼图"), {selected}),
                         QStringLiteral("rectangle.split.2x1"), state.selected < 2, actions.stitchHorizontal));
        // Comparing takes two to four images. With one or five chosen the row is left out, whereas
        // the stitch rows above stay and are merely disabled below two.
        if (state.selected >= 2 && state.selected <= 4) {
            rows.append(item(foundation::localized(QStringLiteral("开始对比（{0} 张）"), {selected}),
                             QStringLiteral("square.grid.2x2"), false, actions.compare));
        }
        rows.append(item(foundation::localized(QStringLiteral("隔空投送所选 {0} 张"), {selected}),
                         QStringLiteral("antenna.radiowaves.left.and.right"), state.selected == 0, actions.airDrop));
        rows.append(item(foundation::localized(QStringLiteral("退出选择")), QStringLiteral("xmark"), false,
                         actions.clearSelection));
    } else {
        rows.append(item(foundation::localized(QStringLiteral("选择图片（拼图 / 对比）")),
                         QStringLiteral("checkmark.circle"), state.images == 0, actions.enterSelectMode));
        rows.append(item(foundation::localized(QStringLiteral("竖向拼成长图（{0} 张）"), {images}),
                         QStringLiteral("rectangle.split.1x2"), state.images < 2, actions.stitchVertical));
        rows.append(item(foundation::localized(QStringLiteral("横向并排拼图（{0} 张）"), {images}),
                         QStringLiteral("rectangle.split.2x1"), state.images < 2, actions.stitchHorizontal));
    }
    rows.append(skin::PirkMenuRow::separator());
    appendSaveAndDiscard(rows, state, actions, true);
    return rows;
}

// Does not look at the select mode or the chosen count: its copy row covers all images in either
// mode.
skin::PirkMenuRows handleMenuRows(const ShelfMenuState& state, const ShelfMenuActions& actions)
{
    skin::PirkMenuRows rows;
    appendUndoRows(rows, state, actions);
    rows.append(item(foundation::localized(QStringLiteral("复制全部图片（{0} 张）"), {QString::number(state.images)}),
                     QStringLiteral("doc.on.doc"), state.images == 0, actions.copyAll));
    appendSaveAndDiscard(rows, state, actions, false);
    return rows;
}

} // namespace vq::shelf
