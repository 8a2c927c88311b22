#pragma once

#include "editor/tools/Tool.h"
#include "skin/toolbar/ToolButtonDescriptors.h"

#include <QList>

#include <memory>

namespace vq::editor {

class ShapeTool;

// Every canvas tool, one of each, and what is known of it. The one place a tool is named: a new
// tool is its class and one line here. It describes the tools' buttons to the toolbar.
class ToolRegistry : public skin::ToolButtonDescriptors {
public:
    ToolRegistry();
    ~ToolRegistry() override;

    std::optional<skin::ToolButtonDescriptor> describe(const QString& identifier) const override;
    QStringList identifiers() const override;

    const Tool& tool(ToolId id) const;
    // The tool a toolbar button chooses, or nullptr (a button that is no tool). The mask button
    // answers the solid mask; maskTool gives the one of the style in use.
    const Tool* byToolbarId(const QString& toolbarId) const;
    // The tool whose stroke widths a menu identifier shows, or nullptr.
    const Tool* byStrokeMenuId(const QString& menuId) const;
    // The tool's shape drawing, or nullptr for a tool that draws no shape.
    const ShapeTool* shapeTool(ToolId id) const;
    const QList<const Tool*>& tools() const { return m_order; }

private:
    std::vector<std::unique_ptr<Tool>> m_tools; // by ToolId
    QList<const Tool*> m_order;
};

// The program's registry (made on first use; main thread or not, it never changes).
const ToolRegistry& toolRegistry();

// Lets the toolbar describe the tools' buttons (before a pill shows them; once is enough).
void describeToolButtons();

// Shorthands of the registry.
inline const ToolDescriptor& toolDescriptor(ToolId id)
{
    return toolRegistry().tool(id).descriptor();
}
inline const QString& toolbarId(ToolId id)
{
    return toolDescriptor(id).toolbarId;
}

// The mask tool of a style: the solid or the mosaic one.
ToolId maskTool(bool mosaic);
// Whether a tool is one of the masks (the toolbar's one mask button chooses either).
bool isMaskTool(ToolId id);

} // namespace vq::editor
