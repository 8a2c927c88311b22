/*
 * Builds the canvas tools once and answers lookups by id, toolbar button or stroke menu. The tools
 * are owned in a vector indexed by ToolId, while a second list of plain pointers keeps the order
 * in which they are written in the constructor. Searches and the toolbar's button list walk that
 * second list, so where two tools share a button the earlier one wins. After construction the
 * registry is read only through const methods, and callers share one instance.
 */
#include "editor/tools/ToolRegistry.h"

#include "editor/tools/ArrowTool.h"
#include "editor/tools/BoxTool.h"
#include "editor/tools/MosaicMaskTool.h"
#include "editor/tools/NoteTool.h"
#include "editor/tools/PenTool.h"
#include "editor/tools/PickerTool.h"
#include "editor/tools/RulerTool.h"
#include "editor/tools/SolidMaskTool.h"
#include "editor/tools/StitchTool.h"
#include "editor/tools/TextSelectionTool.h"
#include "editor/tools/ViewTool.h"
#include "editor/tools/WatermarkTool.h"
#include "foundation/Localized.h"

#include <QtGlobal>

namespace vq::editor {

namespace {

// The return type lets differently typed tools stand in one array.
template <class T>
std::unique_ptr<Tool> make(ToolDescriptor descriptor)
{
    return std::make_unique<T>(std::move(descriptor));
}

} // namespace

ToolRegistry::ToolRegistry()
{
    // One line a tool: its class, id, log name, toolbar button, tooltip key, name key, symbol,
    // right-click menu, stroke scale and that menu's symbol, accessible description.
    std::unique_ptr<Tool> tools[] = {
        make<ViewTool>({ToolId::view, "view", {}, {}, {}, {}, {}, false, {}, {}}),
        make<ArrowTool>({ToolId::arrow,
                         "arrow",
                         "arrow",
                         foundation::textKey("箭头"),
                         foundation::textKey("箭头"),
                         "hud.arrow",
                         "arrowStrokeMenu",
                         true,
                         "line.diagonal",
                         {}}),
        make<BoxTool>({ToolId::box,
                       "box",
                       "rect",
                       foundation::textKey("方框"),
                       foundation::textKey("方框"),
                       "rectangle",
                       "rectStrokeMenu",
                       true,
                       "rectangle",
                       {}}),
        make<PenTool>({ToolId::pen,
                       "pen",
                       "pen",
                       foundation::textKey("画笔 · 拖动绘制 / 停顿长按规整图形"),
                       foundation::textKey("画笔"),
                       "pencil.and.scribble",
                       "penStrokeMenu",
                       true,
                       "pencil.and.scribble",
                       {}}),
        make<NoteTool>({ToolId::note,
                        "note",
                        "note",
                        foundation::textKey("注释 · 先写后放"),
                        {},
                        "text.bubble",
                        {},
                        false,
                        {},
                        {}}),
        make<SolidMaskTool>({ToolId::solidMask,
                             "mask",
                             "mosaic",
                             foundation::textKey("框选遮挡"),
                             {},
                             "hud.mask",
                             "maskStyleMenu",
                             false,
                             {},
                             foundation::textKey("拖出矩形，遮住敏感内容；可选黑色或马赛克")}),
        make<MosaicMaskTool>({ToolId::mosaicMask,
                              "mosaic",
                              "mosaic",
                              foundation::textKey("框选遮挡"),
                              {},
                              "hud.mask",
                              "maskStyleMenu",
                              false,
                              {},
                              foundation::textKey("拖出矩形，遮住敏感内容；可选黑色或马赛克")}),
        make<PickerTool>({ToolId::picker,
                          "picker",
                          "picker",
                          foundation::textKey("吸色器 · I"),
                          {},
                          "eyedropper.halffull",
                          {},
                          false,
                          {},
                          {}}),
        make<TextSelectionTool>({ToolId::textSelection,
                                 "text",
                                 "text",
                                 foundation::textKey("选取文字 · T"),
                                 {},
                                 "text.viewfinder",
                                 {},
                                 false,
                                 {},
                                 {}}),
        make<RulerTool>(
            {ToolId::ruler, "ruler", "ruler", foundation::textKey("像素标尺 · R"), {}, "ruler", {}, false, {}, {}}),
        make<WatermarkTool>({ToolId::watermark, "watermark", {}, {}, {}, {}, {}, false, {}, {}}),
        make<StitchTool>({ToolId::stitch, "stitch", {}, {}, {}, {}, {}, false, {}, {}}),
    };
    // The order is recorded before the tools are moved out below, since a moved-from unique_ptr is
    // null. The pointers stay valid because moving the unique_ptr does not move the tool itself.
    for (const auto& made : tools) {
        m_order.append(made.get());
    }
    // One slot for each tool is enough only while the ids run from 0 without gaps.
    m_tools.resize(m_order.size());
    for (auto& made : tools) {
        // The id's number is the slot, whatever the order above. The assertion catches a repeated
        // or too large id in debug builds; a repeated id would also leave another slot empty, and
        // tool() reads its slot without a null test.
        const auto slot = std::size_t(made->id());
        Q_ASSERT(slot < m_tools.size() && !m_tools[slot]);
        m_tools[slot] = std::move(made);
    }
}

ToolRegistry::~ToolRegistry() = default;

const Tool& ToolRegistry::tool(ToolId id) const
{
    // at() throws std::out_of_range for an id beyond the table.
    return *m_tools.at(std::size_t(id));
}

const Tool* ToolRegistry::byToolbarId(const QString& toolbarId) const
{
    // The view, watermark and stitch tools have no button, so without this test an empty
    // identifier would find the view tool.
    if (toolbarId.isEmpty()) {
        return nullptr;
    }
    // The first match wins: "mosaic" belongs to both masks and gives the solid one, which is
    // listed first.
    for (const Tool* tool : m_order) {
        if (tool->descriptor().toolbarId == toolbarId) {
            return tool;
        }
    }
    return nullptr;
}

const Tool* ToolRegistry::byStrokeMenuId(const QString& menuId) const
{
    for (const Tool* tool : m_order) {
        // The stroke test keeps out menus of another kind, such as the masks' "maskStyleMenu", and
        // the tools that have no menu.
        if (tool->hasStrokeScale() && tool->descriptor().menuId == menuId) {
            return tool;
        }
    }
    return nullptr;
}

const ShapeTool* ToolRegistry::shapeTool(ToolId id) const
{
    // The cast is made on a pointer, so a tool of another class gives nullptr instead of an
    // exception.
    return dynamic_cast<const ShapeTool*>(&tool(id));
}

std::optional<skin::ToolButtonDescriptor> ToolRegistry::describe(const QString& identifier) const
{
    const Tool* tool = byToolbarId(identifier);
    if (!tool) {
        return std::nullopt;
    }
    const ToolDescriptor& d = tool->descriptor();
    // An empty menu id becomes nullopt, so that having no menu is told apart from having one.
    return skin::ToolButtonDescriptor{d.titleKey, d.symbol, d.menuId.isEmpty() ? std::nullopt : std::optional(d.menuId),
                                      d.accessibleDescriptionKey};
}

QStringList ToolRegistry::identifiers() const
{
    QStringList buttons;
    for (const Tool* tool : m_order) {
        // Tools without a button are left out, and a shared button is listed once: the two masks
        // add a single "mosaic".
        if (const QString& id = tool->descriptor().toolbarId; !id.isEmpty() && !buttons.contains(id)) {
            buttons.append(id);
        }
    }
    return buttons;
}

void describeToolButtons()
{
    // The registry is handed over by reference to the program-wide instance, which lives until the
    // program exits.
    skin::addToolButtonDescriptors(toolRegistry());
}

const ToolRegistry& toolRegistry()
{
    // The language makes this initialisation happen once, even when several threads ask for it
    // first.
    static const ToolRegistry registry;
    return registry;
}

ToolId maskTool(bool mosaic)
{
    return mosaic ? ToolId::mosaicMask : ToolId::solidMask;
}

bool isMaskTool(ToolId id)
{
    return id == ToolId::solidMask || id == ToolId::mosaicMask;
}

} // namespace vq::editor
