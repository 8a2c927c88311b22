#pragma once

#include "app/shortcuts/ShortcutBinding.h"

namespace vq::app {

// Empty when all nine entries may be used together, else one message naming the action.
// Empty entries are never an error.
QString shortcutSetValidationMessage(const ShortcutBindings& bindings);

} // namespace vq::app
