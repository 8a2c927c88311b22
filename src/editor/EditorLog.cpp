/*
 * Defines the logging category once, so all users of lcEditor share it.
 */
#include "editor/EditorLog.h"

namespace vq::editor {

Q_LOGGING_CATEGORY(lcEditor, "vorquell.editor")

} // namespace vq::editor
