#pragma once

#include "skin/toolbar/SymbolRegistry.h"

namespace vq::skin {

// Hands every built-in symbol to add: the symbols the toolbars ask for by name.
void registerBuiltInSymbols(const std::function<void(const QString&, SymbolDrawing)>& add);

// The status symbols: media, capture and visibility marks of the island and its toasts.
void registerStatusSymbols(const std::function<void(const QString&, SymbolDrawing)>& add);

} // namespace vq::skin
