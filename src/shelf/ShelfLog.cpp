#include "shelf/ShelfLog.h"

Q_LOGGING_CATEGORY(lcShelf, "vorquell.shelf")
