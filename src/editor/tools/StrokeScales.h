#pragma once

#include "editor/tools/ToolId.h"

#include <QHash>

namespace vq::editor {

// The stroke scale of each tool that has one (1 until chosen).
class StrokeScales {
public:
    double forTool(ToolId tool) const { return m_scales.value(tool, 1.0); }
    void set(ToolId tool, double scale) { m_scales.insert(tool, scale); }
    bool operator==(const StrokeScales&) const = default;

private:
    QHash<ToolId, double> m_scales;
};

} // namespace vq::editor
