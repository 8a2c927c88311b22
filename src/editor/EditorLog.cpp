#include "editor/EditorLog.h"

Q_LOGGING_CATEGORY(lcEditor, "vorquell.editor")
