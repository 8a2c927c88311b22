#pragma once

#include "editor/EditorDocument.h"

#include <functional>

namespace vq::editor::test {

// Puts a state in place as an edit would, showing the picture the document shows already.
inline void putState(EditorDocument& document, const std::function<void(EditorState&)>& change)
{
    EditorState state = document.state();
    change(state);
    document.commit(state, document.displayed(), false);
}

} // namespace vq::editor::test
