#include "editor/RenderPasses.h"

namespace vq {

namespace {
EditorRenderPasses& passes()
{
    static EditorRenderPasses installed;
    return installed;
}
}

void setEditorRenderPasses(EditorRenderPasses newPasses)
{
    passes() = std::move(newPasses);
}

const EditorRenderPasses& editorRenderPasses()
{
    return passes();
}

} // namespace vq
