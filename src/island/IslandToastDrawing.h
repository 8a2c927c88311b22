/*
 * Declares the drawing of the island's action row, empty shelf and toasts.
 */
#pragma once

#include "island/IslandDrawContext.h"

namespace vq::island {

void drawCapturedActions(IslandDrawContext& c, const CapturedActionsState& s);
void drawEmptyShelf(IslandDrawContext& c, const EmptyShelfState& s);
void drawToast(IslandDrawContext& c, const ToastState& s);

} // namespace vq::island
