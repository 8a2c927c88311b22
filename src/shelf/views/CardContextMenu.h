#pragma once

#include "skin/menu/PirkMenuRow.h"

namespace vq::shelf {

class FilmCard;

// The rows of a card's right-click menu, chosen by what the item is (folder, PDF, other file,
// video, image). Each row runs one of the card's closures with the card's record at the moment
// it is chosen; a row chosen after the card is gone does nothing. None in select mode.
skin::PirkMenuRows cardContextMenuRows(FilmCard& card);

// Opens the card's menu at the pointer; the card counts as under interaction while it is open.
void openCardContextMenu(FilmCard& card);

} // namespace vq::shelf
