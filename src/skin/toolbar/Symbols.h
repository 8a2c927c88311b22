#pragma once

#include "skin/toolbar/SymbolRegistry.h"

namespace vq {

// Hands every built-in symbol to add: the symbols the toolbars ask for by name.
void registerBuiltInSymbols(const std::function<void(const QString&, SymbolDrawing)>& add);

} // namespace vq
