#pragma once

#include "platform/Preferences.h"
#include "stitching/ShelfImageStitcher.h"

#include <QUuid>

#include <optional>

namespace vq::shelf {

class FilmShelfController;

// Joins several images of the shelf into one new film and hands it to the stitch preview (the
// shelf's onStitchPreview); without a preview the image goes to the clipboard. Main thread only.
class ShelfStitchHandOff {
public:
    ShelfStitchHandOff(FilmShelfController& shelf, platform::Preferences& preferences);

    // Joins the chosen images (else every image, oldest first) into a new film, hangs it and
    // hands it on. Returns the new record, or none when it failed (said on the status pill).
    std::optional<QUuid> stitch(ShelfImageStitcher::Direction direction);

private:
    FilmShelfController& m_shelf;
    platform::Preferences& m_preferences;
};

} // namespace vq::shelf
