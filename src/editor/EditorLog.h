#pragma once

#include <QLoggingCategory>

// Everything the editor unit logs goes to "vorquell.editor".
namespace vq::editor {

Q_DECLARE_LOGGING_CATEGORY(lcEditor)

} // namespace vq::editor
