/*
 * Derives what the editor window shows and accepts from one set of inputs: its mode, toolbar
 * groups, active and enabled buttons, canvas tool and tooltips. Nothing is remembered between
 * calls, so the answers fit together only when they come from the same inputs, and they must be
 * asked for again after a change. Where several states could apply, the first matching test wins,
 * so the order of the tests is itself the rule. Button identifiers tie the functions together:
 * toolbarGroups hands them out and the others compare against the same strings.
 */
#include "editor/window/EditorModes.h"

#include "editor/tools/ToolRegistry.h"
#include "foundation/Localized.h"

#include <algorithm>
#include <cmath>

namespace vq::editor {

// A draft outranks annotating, so with annotating set and a watermark draft open the mode is
// watermark. The busy, inspection and manual inputs affect buttons and tools but not the mode.
EditorMode editorMode(const EditorModeInputs& in)
{
    if (in.stitchDraft) {
        return EditorMode::stitch;
    }
    if (in.watermarkDraft) {
        return EditorMode::watermark;
    }
    if (in.annotating) {
        return in.annotation == ToolId::note ? EditorMode::annotateNote : EditorMode::annotate;
    }
    return EditorMode::preview;
}

// canvasTool holds the reverse mapping, so a new inspection has to be added in both places.
std::optional<InspectionMode> inspectionModeOf(ToolId tool)
{
    switch (tool) {
    case ToolId::picker:
        return InspectionMode::picker;
    case ToolId::textSelection:
        return InspectionMode::text;
    case ToolId::ruler:
        return InspectionMode::ruler;
    default:
        return std::nullopt;
    }
}

skin::ToolGroups toolbarGroups(EditorMode mode)
{
    const QString arrow = toolbarId(ToolId::arrow);
    const QString box = toolbarId(ToolId::box);
    const QString pen = toolbarId(ToolId::pen);
    const QString note = toolbarId(ToolId::note);
    const QString mask = toolbarId(ToolId::solidMask);
    switch (mode) {
    case EditorMode::stitch:
        return {{"stitchVertical", "stitchHorizontal"},
                {"stitchGap"},
                {"stitchColor", "stitchBorder"},
                {"annot", "wm"},
                {"copy", "save", "share"},
                {"done", "stitchCancel"}};
    case EditorMode::watermark:
        return {{"wmLogo", "wmText"}, {"wmSize"}, {"wmColor", "wmMargin"}, {"wmClear"}, {"done", "wmCancel"}};
    case EditorMode::annotate:
        return {{arrow, box, note, pen, "ink"}, {mask}, {"undo"}, {"done", "annotCancel"}};
    // Choosing the note tool moves its button out of the drawing group into one of its own, beside
    // the note's colour and size.
    case EditorMode::annotateNote:
        return {{arrow, box, pen, "ink"}, {note, "noteColor", "noteSize"}, {mask}, {"undo"}, {"done", "annotCancel"}};
    // Leaves the switch for the return below, which also gives the function a result on its last
    // path.
    case EditorMode::preview:
        break;
    }
    return {{"annot"},
            {"redact", "manual"},
            {toolbarId(ToolId::picker), toolbarId(ToolId::textSelection), toolbarId(ToolId::ruler)},
            {"undo", "wm"},
            // "options" opens the card copies, restore original and save as.
            {"copy", "save", "share", "options", "close"}};
}

// Returns at most one identifier, so a state tested earlier hides the later ones.
QSet<QString> activeButtons(const EditorModeInputs& in)
{
    if (in.stitchDraft) {
        return {in.stitchVertical ? QStringLiteral("stitchVertical") : QStringLiteral("stitchHorizontal")};
    }
    if (in.annotating) {
        return {toolbarId(in.annotation)};
    }
    // While the editor is busy the redact button is the active one, and buttonTitle names it as
    // the way to cancel.
    if (in.busy) {
        return {QStringLiteral("redact")};
    }
    if (in.inspection != InspectionMode::none) {
        return {toolbarId(canvasTool(in))};
    }
    if (in.manual) {
        return {QStringLiteral("manual")};
    }
    // Tested after manual, so manual masking lights its own button even when smart rectangles
    // exist.
    if (in.hasSmartRects) {
        return {QStringLiteral("redact")};
    }
    return {};
}

bool buttonEnabled(const QString& id, const EditorModeInputs& in)
{
    // A busy editor leaves two ways out, cancelling and closing. This comes first so that no rule
    // below can enable another button.
    if (in.busy) {
        return id == QLatin1String("redact") || id == QLatin1String("close");
    }
    if (id == QLatin1String("undo")) {
        // Nothing to undo and no card preview to leave.
        return !(in.historyEmpty && !in.cardPreview);
    }
    if (id == QLatin1String("wmClear")) {
        return in.watermarkDraft && in.watermarkHasMark;
    }
    // Colour applies to text marks only; with a logo the button is off and buttonTitle gives the
    // reason in its tooltip.
    if (id == QLatin1String("wmColor")) {
        return !in.watermarkIsLogo;
    }
    return true;
}

// Drafts claim the canvas first, and a busy editor falls back to plain viewing. Inspection comes
// before manual and annotating, so with annotating set and the ruler on, the canvas gets the
// ruler.
ToolId canvasTool(const EditorModeInputs& in)
{
    if (in.watermarkDraft) {
        return ToolId::watermark;
    }
    if (in.stitchDraft) {
        return ToolId::stitch;
    }
    if (in.busy) {
        return ToolId::view;
    }
    switch (in.inspection) {
    case InspectionMode::ruler:
        return ToolId::ruler;
    case InspectionMode::text:
        return ToolId::textSelection;
    case InspectionMode::picker:
        return ToolId::picker;
    case InspectionMode::none:
        break;
    }
    if (in.manual) {
        return maskTool(in.mosaicStyle);
    }
    if (in.annotating) {
        // The chosen mask tool says only that a mask is wanted, and the style input picks which:
        // solidMask with mosaicStyle true gives maskTool(true).
        return isMaskTool(in.annotation) ? maskTool(in.mosaicStyle) : in.annotation;
    }
    return ToolId::view;
}

bool noteInteractionEnabled(const EditorModeInputs& in)
{
    // Outside annotate mode notes still take input while none of these other states is set; within
    // it, only the note tool lets them.
    return !in.busy && !in.watermarkDraft && !in.stitchDraft && in.inspection == InspectionMode::none && !in.manual
        && !in.cardPreview && (!in.annotating || in.annotation == ToolId::note);
}

QString buttonTitle(const QString& id, const EditorModeInputs& in, const QString& maskStyleTitle,
                    const QString& strokeLabel)
{
    if (id == QLatin1String("redact")) {
        if (in.busy) {
            return foundation::localized(QStringLiteral("取消智能识别"));
        }
        return in.hasSmartRects
            ? foundation::localized(QStringLiteral("取消智能打码 · 当前：{0}（右键或长按切换样式）"), {maskStyleTitle})
            : foundation::localized(QStringLiteral("智能打码 · 当前：{0}（右键或长按切换样式）"), {maskStyleTitle});
    }
    if (id == QLatin1String("manual")) {
        return in.manual
            ? foundation::localized(QStringLiteral("退出手动打码 · 当前：{0}（右键或长按切换样式）"), {maskStyleTitle})
            : foundation::localized(QStringLiteral("手动打码 · 当前：{0}（右键或长按切换样式）"), {maskStyleTitle});
    }
    // Null for an identifier that names no tool, so the tests below check the pointer before using
    // it.
    const Tool* tool = toolRegistry().byToolbarId(id);
    if (tool && isMaskTool(tool->id())) {
        return foundation::localized(QStringLiteral("框选遮挡 · 当前：{0}（右键或长按切换样式）"), {maskStyleTitle});
    }
    if (id == QLatin1String("copy")) {
        // With an inspection on, copying yields a colour value, text or a measurement, and the
        // tooltip says which.
        switch (in.inspection) {
        case InspectionMode::picker:
            return foundation::localized(QStringLiteral("复制色号"));
        case InspectionMode::text:
            return foundation::localized(QStringLiteral("复制文字"));
        case InspectionMode::ruler:
            return foundation::localized(QStringLiteral("复制测量值"));
        case InspectionMode::none:
            break;
        }
        return foundation::localized(QStringLiteral("复制图片"));
    }
    // Tested before the general stroke case, which would otherwise win if the pen has a stroke
    // scale, and lose the hint about tidying shapes.
    if (tool && tool->id() == ToolId::pen) {
        return foundation::localized(QStringLiteral("画笔（{0}）· 长按停顿规整图形 / 再点切换粗细 / 右键选档"),
                                     {strokeLabel});
    }
    if (tool && tool->hasStrokeScale()) {
        return foundation::localized(QStringLiteral("{0}（{1}）· 再点切换粗细 / 右键或长按选档"),
                                     {foundation::localized(tool->descriptor().nameKey), strokeLabel});
    }
    if (tool && tool->id() == ToolId::note) {
        return foundation::localized(tool->descriptor().titleKey);
    }
    if (id == QLatin1String("ink")) {
        return foundation::localized(QStringLiteral("标注颜色 · 点按切换 / 长按或右键选更多颜色"));
    }
    if (id == QLatin1String("done")) {
        if (in.watermarkDraft) {
            return foundation::localized(QStringLiteral("完成水印"));
        }
        return in.stitchDraft ? foundation::localized(QStringLiteral("完成拼图"))
                              : foundation::localized(QStringLiteral("完成"));
    }
    if (id == QLatin1String("wmColor")) {
        return in.watermarkIsLogo ? foundation::localized(QStringLiteral("文字水印支持改色"))
                                  : foundation::localized(QStringLiteral("水印颜色 · 点按切换 / 长按或右键选更多颜色"));
    }
    return {};
}

NoteSizeStepper noteSizeStepper(const QSize& pixels, double f)
{
    const double w = pixels.width();
    const double h = pixels.height();
    // A twentieth of the shorter side is the base for both limits: 1920 by 1080 gives 54.
    const double base = std::min(w, h) / 20;
    // The base counts up to 64 here. 54 times 0.22 is 11.88, rounded to 12; a base under 14 gives
    // 3, which the next line raises to 10.
    const double low = base >= 14 ? std::round(std::min(base, 64.0) * 0.22) : 3;
    const double smallest = std::max(low, 10.0);
    // Keeps the size within the room the image has, and at most 140. On 200 by 100 the height
    // decides: 80 / 2.2 is 36.36, floored to 36.
    const double cap = std::min(std::floor(std::min((w - 16) * 0.5, (h - 20) / 2.2)), 140.0);
    // For 1920 by 1080, 2.6 times 54 rounds to 140, equal to the cap. On 30 by 30 the cap is only
    // 4 and is raised to 10, so that largest does not fall below smallest.
    const double largest = std::min(std::round(2.6 * std::max(std::clamp(base, 14.0, 64.0), 1.0)), std::max(cap, 10.0));
    // Half a pixel of slack turns a button off just before its limit: with smallest 12, a size of
    // 12.4 cannot be decreased.
    return {smallest, largest, QStringLiteral("%1px").arg(std::lround(f)), f > smallest + 0.5, f < largest - 0.5};
}

} // namespace vq::editor
