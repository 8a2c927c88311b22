/*
 * Answers what a toolbar needs to know about a button from its identifier: kind, size, tooltip,
 * symbol, spoken description and secondary menu. Built-in tools are described by static tables,
 * each built on its first use. Tooltip, symbol and menu lookups try their table first and then the
 * sources added through describedToolButton, so a source can fill in what a table lacks but cannot
 * override an entry. Kind and size come from the tables alone, with a default for other
 * identifiers.
 */
#include "skin/toolbar/ToolIdentifiers.h"

#include "foundation/Localized.h"
#include "skin/toolbar/ToolButtonDescriptors.h"

#include <QHash>

namespace vq::skin {

namespace {

// Copies the value out, and tells a missing key apart from one whose value is an empty string,
// which a plain value() call would not.
std::optional<QString> lookup(const QHash<QString, QString>& table, const QString& key)
{
    const auto it = table.constFind(key);
    if (it == table.constEnd()) {
        return std::nullopt;
    }
    return *it;
}

// The tooltip keys of every tool identifier, in the order the toolbars list them.
const QList<std::pair<QString, QString>>& tooltipKeys()
{
    // Keys only: the lookup happens at each call, so a change of language shows at once.
    static const QList<std::pair<QString, QString>> keys = {
        {"annot", foundation::textKey("标注")},
        {"noteSize", foundation::textKey("注释字号 · 点 − / + 直接调大小 · 点中间选档")},
        {"noteColor", foundation::textKey("字体颜色 · 点按切换 / 长按或右键选更多颜色")},
        {"redact", foundation::textKey("智能打码")},
        {"manual", foundation::textKey("手动打码")},
        {"undo", foundation::textKey("撤销")},
        {"wm", foundation::textKey("水印 · 选择位置或涂抹铺满")},
        {"wmLogo", foundation::textKey("水印 Logo · 点按选图 / 长按或右键调大小")},
        {"wmText", foundation::textKey("水印文字 · 点按改字 / 长按或右键调大小")},
        {"wmSize", foundation::textKey("水印大小 · 直接拖动无级缩放（双击回 100%）")},
        {"wmColor", foundation::textKey("水印颜色 · 点按切换 / 长按或右键选更多颜色")},
        {"wmMargin", foundation::textKey("四角边距 · 直接拖动调节等比边距（双击回 4.0%）")},
        {"wmClear", foundation::textKey("移除当前水印")},
        {"wmCancel", foundation::textKey("取消水印修改")},
        {"annotCancel", foundation::textKey("取消标注修改")},
        {"stitchVertical", foundation::textKey("竖向拼图")},
        {"stitchHorizontal", foundation::textKey("横向拼图")},
        {"stitchGap", foundation::textKey("拼图间距 · 拖动调节间距（双击回 10px）")},
        {"stitchBorder", foundation::textKey("边框边距 · 拖动调节外框边距（双击回 0px）")},
        {"stitchColor", foundation::textKey("边框与背景颜色 · 点按切换 / 长按或右键选更多颜色")},
        {"stitchCancel", foundation::textKey("取消拼图")},
        {"copy", foundation::textKey("复制")},
        {"save", foundation::textKey("保存")},
        {"share", foundation::textKey("系统分享（隔空投送 / 信息 / 备忘录）")},
        {"options", foundation::textKey("更多 · 卡片 / 恢复原图 / 另存为")},
        {"close", foundation::textKey("关闭")},
        {"ink", foundation::textKey("标注颜色 · 点按切换 / 长按或右键选更多颜色")},
        {"done", foundation::textKey("完成")},
        {"style", foundation::textKey("打码样式")},
        {"maskBlack", foundation::textKey("黑色遮盖")},
        {"maskMosaic", foundation::textKey("像素马赛克")},
    };
    // A list rather than a hash, because knownToolIdentifiers passes this order on; toolTooltipKey
    // builds its own hash from it for lookups.
    return keys;
}

} // namespace

// An identifier missing from the table is a plain icon. That covers built-in tools such as "copy"
// as well as whatever the added sources describe.
ToolKind toolKind(const QString& identifier)
{
    static const QHash<QString, ToolKind> kinds = {
        {"wmSize", ToolKind::slider},       {"wmMargin", ToolKind::slider},       {"stitchGap", ToolKind::slider},
        {"stitchBorder", ToolKind::slider}, {"noteSize", ToolKind::stepper},      {"ink", ToolKind::swatch},
        {"wmColor", ToolKind::swatch},      {"stitchColor", ToolKind::swatch},    {"noteColor", ToolKind::letterChip},
        {"maskBlack", ToolKind::maskBlack}, {"maskMosaic", ToolKind::maskMosaic}, {"done", ToolKind::done},
    };
    return kinds.value(identifier, ToolKind::icon);
}

// Follows the table in toolKind, so a new slider is entered there; it also needs a width in
// toolButtonSize, or it gets the 40 point square of an icon.
bool isSliderTool(const QString& identifier)
{
    return toolKind(identifier) == ToolKind::slider;
}

QSizeF toolButtonSize(const QString& identifier)
{
    // Sizes in points. The stepper's width goes with stepperPartAt, which gives 30 points at each
    // end to minus and plus: of 104 points, 44 remain for the middle part.
    static const QHash<QString, QSizeF> sizes = {
        {"maskBlack", {65, 32}},  {"maskMosaic", {62, 32}},    {"wmSize", {168, 40}},   {"wmMargin", {160, 40}},
        {"stitchGap", {164, 40}}, {"stitchBorder", {164, 40}}, {"noteSize", {104, 40}},
    };
    return sizes.value(identifier, QSizeF(40, 40));
}

// Gives the untranslated key. nullopt means that neither the table nor a source has one, and
// knownToolIdentifiers relies on that to leave a tool out.
std::optional<QString> toolTooltipKey(const QString& identifier)
{
    static const QHash<QString, QString> byIdentifier = [] {
        QHash<QString, QString> table;
        for (const auto& [identifier, key] : tooltipKeys()) {
            table.insert(identifier, key);
        }
        return table;
    }();
    if (const auto key = lookup(byIdentifier, identifier)) {
        return key;
    }
    // An empty key in a descriptor counts as no tooltip, so callers do not have to test for an
    // empty string.
    if (const auto described = describedToolButton(identifier); described && !described->tooltipKey.isEmpty()) {
        return described->tooltipKey;
    }
    return std::nullopt;
}

// Lists the built-in tools first, in table order, then those of the sources in the order the
// sources were added.
QStringList knownToolIdentifiers()
{
    QStringList identifiers;
    for (const auto& entry : tooltipKeys()) {
        identifiers.append(entry.first);
    }
    for (const QString& described : describedToolButtons()) {
        // Skips an identifier already listed, so a source that also names "undo" does not add it a
        // second time, and one without a tooltip key. The first test is a linear search, which
        // suits a list of this length.
        if (!identifiers.contains(described) && toolTooltipKey(described)) {
            identifiers.append(described);
        }
    }
    return identifiers;
}

QString toolTooltip(const QString& identifier)
{
    const auto key = toolTooltipKey(identifier);
    // Translated on each call, not stored. An identifier without a key is shown as it stands, so
    // the result for an unknown tool is its own name.
    return key ? foundation::localized(*key) : identifier;
}

QString toolSymbol(const QString& identifier)
{
    // The names on the right have to be registered symbols, since symbolImage returns a null image
    // for an unknown name. Tools that are missing here, such as "redact" or the sliders, fall
    // through to the sources.
    static const QHash<QString, QString> symbols = {
        {"annot", "pencil.tip.crop.circle"},
        {"undo", "arrow.uturn.backward"},
        {"wm", "signature"},
        {"wmLogo", "photo.badge.plus"},
        {"wmClear", "eraser"},
        {"wmCancel", "xmark"},
        {"annotCancel", "xmark"},
        {"stitchVertical", "rectangle.split.1x2"},
        {"stitchHorizontal", "rectangle.split.2x1"},
        {"stitchCancel", "xmark"},
        {"copy", "doc.on.doc"},
        {"save", "square.and.arrow.down"},
        {"share", "square.and.arrow.up"},
        {"options", "ellipsis.circle"},
        {"close", "xmark"},
    };
    if (const auto it = symbols.constFind(identifier); it != symbols.constEnd()) {
        return *it;
    }
    const auto described = describedToolButton(identifier);
    // An empty string means that the tool has no symbol, whether no source knows it or its
    // descriptor leaves the field empty.
    return described ? described->symbol : QString();
}

// Comes from the sources alone: a built-in tool that no source describes gives an empty string,
// and so does a descriptor without a key.
QString toolAccessibleDescription(const QString& identifier)
{
    const auto described = describedToolButton(identifier);
    return described && !described->accessibleDescriptionKey.isEmpty()
        ? foundation::localized(described->accessibleDescriptionKey)
        : QString();
}

// Gives the identifier of the action that a right click or long press triggers, or nullopt when
// the tool has none, as with "copy" unless a source supplies one.
std::optional<QString> secondaryMenuAction(const QString& identifier)
{
    // Several tools may lead to one menu: "redact" and "manual" both open "maskStyleMenu", while
    // "maskBlack" has the separate "maskColorMenu".
    static const QHash<QString, QString> menus = {
        {"wmLogo", "wmLogoMenu"},           {"wmText", "wmTextMenu"},       {"wmColor", "wmColorMenu"},
        {"wmMargin", "wmMarginMenu"},       {"stitchGap", "stitchGapMenu"}, {"stitchBorder", "stitchBorderMenu"},
        {"stitchColor", "stitchColorMenu"}, {"redact", "maskStyleMenu"},    {"manual", "maskStyleMenu"},
        {"maskBlack", "maskColorMenu"},     {"ink", "inkColorMenu"},        {"noteColor", "noteColorMenu"},
        {"noteSize", "noteSizeMenu"},
    };
    if (const auto menu = lookup(menus, identifier)) {
        return menu;
    }
    const auto described = describedToolButton(identifier);
    return described ? described->secondaryMenu : std::nullopt;
}

} // namespace vq::skin
