/*
 * Guesses a label's tone from words in its text and gives each tone a colour for the dark and the
 * light look. An explicit failure skips the guess, and a text without a known word is neutral.
 */
#include "skin/HUDLabelTone.h"

#include "skin/Palette.h"

#include <QStringList>

#include <utility>

namespace vq::skin {

namespace {

// Searched in this order; the first list with a match decides, so "正在保存…" reads as success.
const std::pair<HUDLabelTone, QStringList>* keywordLists(int& count)
{
    // Latin keywords must be written in lower case, since they are compared with the lowered text.
    // The order matters: "Double-click to edit" also contains "click " from the progress list, but
    // the neutral list is searched first. A keyword ending in a space needs something after it,
    // because the text is trimmed before the search.
    static const std::pair<HUDLabelTone, QStringList> lists[] = {
        {HUDLabelTone::neutral,
         {"已退出", "双击预览", "双击改字", "已返回", "exited ", "double-click", "doppelklick", "ダブルクリック"}},
        {HUDLabelTone::undone,
         {"已撤销",    "已全部撤销", "已取消",     "已放弃",  "已删除",     "已移除",      "未识别",
          "没有识别",  "太小",       "太长",       "无法",    "不能为空",   "undone",      "canceled",
          "cancelled", "removed",    "deleted",    "no text", "rückgängig", "abgebrochen", "entfernt",
          "gelöscht",  "取り消",     "キャンセル", "削除",    "見つかり"}},
        {HUDLabelTone::success, {"已复制",   "已保存",    "已标注",      "已打码",    "已添加",    "已规整",
                                 "已确认",   "已放置",    "已恢复",      "已重做",    "已切换",    "已更新",
                                 "已截图",   "已开启",    "已关闭",      "copied",    "saved",     "annotated",
                                 "redacted", "confirmed", "placed",      "restored",  "redone",    "switched",
                                 "updated",  "kopiert",   "gespeichert", "bestätigt", "platziert", "wiederhergestellt",
                                 "コピー",   "保存",      "確定",        "配置",      "復元",      "切り替え"}},
        {HUDLabelTone::progress,
         {"正在",        "在图上",     "直接输入", "直接改字", "拖出",        "拖动",  "点按",  "移动查看",
          "把光标",      "先在图片上", "画笔 ·",   "scanning", "recognizing", "drag ", "type ", "click ",
          "move cursor", "ziehe",      "tippe",    "ドラッグ", "入力",        "認識中"}},
    };
    count = int(std::size(lists));
    return lists;
}

} // namespace

std::optional<HUDLabelTone> hudLabelToneOf(int tone)
{
    // Relies on failure having the highest value; a tone numbered above it would be refused here.
    if (tone < 0 || tone > int(HUDLabelTone::failure)) {
        return std::nullopt;
    }
    return HUDLabelTone(tone);
}

HUDLabelTone classifyHUDLabelTone(const QString& text, bool failure)
{
    if (failure) {
        return HUDLabelTone::failure;
    }
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return HUDLabelTone::neutral;
    }
    const QString lower = trimmed.toLower();
    int count = 0;
    const auto* lists = keywordLists(count);
    for (int i = 0; i < count; ++i) {
        for (const QString& keyword : lists[i].second) {
            // Matches inside longer words too: "Autosaved" is lowered, contains "saved" and reads
            // as success.
            if (trimmed.contains(keyword) || lower.contains(keyword)) {
                return lists[i].first;
            }
        }
    }
    return HUDLabelTone::neutral;
}

QColor hudLabelToneColor(bool dark, HUDLabelTone tone)
{
    switch (tone) {
    case HUDLabelTone::progress:
        return dark ? rgbColor(0x589EFF) : paletteAccentBlue();
    case HUDLabelTone::success:
        return dark ? rgbColor(0x38D67E) : rgbColor(0x1AAE5C);
    case HUDLabelTone::undone:
        return dark ? rgbColor(0xF6B844) : rgbColor(0xDA8E14);
    case HUDLabelTone::failure:
        return paletteAlertRed();
    case HUDLabelTone::neutral:
        // Neutral leaves the switch for the grey below, which also serves a value that matches no
        // case.
        break;
    }
    return dark ? rgbColor(0x969EAC, 0.86) : rgbColor(0x8E98A8, 0.88);
}

} // namespace vq::skin
