#pragma once

namespace vq::shelf {

// Deletes hand-out copies older than a day from "Vorquell-Drag-Exports" (entries named
// "Vorquell-...") and the former "Pirk-Drag-Exports" (entries named "Pirk-...") in the private
// temporary folder. Age is measured on the injectable clock against the modification time.
// Reports nothing: whatever cannot be listed, read or removed is skipped.
void sweepStaleDragExports();

} // namespace vq::shelf
