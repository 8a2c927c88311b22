#pragma once

#include <QHashFunctions>

namespace vq::editor {

// The tools a canvas works with. Identities only: the registry knows each tool's toolbar
// identifier, title and behaviour.
enum class ToolId {
    view,
    arrow,
    box,
    pen,
    note,
    solidMask,
    mosaicMask,
    picker,
    textSelection,
    ruler,
    watermark,
    stitch,
};

inline size_t qHash(ToolId id, size_t seed = 0) noexcept
{
    return ::qHash(int(id), seed);
}

} // namespace vq::editor
