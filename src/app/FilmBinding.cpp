/*
 * Matches an image against the opening one, then the saved one, then the original; the first match
 * decides the revision.
 */
#include "app/FilmBinding.h"

#include "editor/EditorState.h"

namespace vq::app {

std::optional<qint64> FilmBinding::revisionFor(const QImage& image) const
{
    if (editor::isSameImage(image, displayedAtOpen)) {
        return revisionAtOpen;
    }
    if (savedImage && editor::isSameImage(image, *savedImage)) {
        return savedRevision;
    }
    if (editor::isSameImage(image, original)) {
        return 0;
    }
    return std::nullopt;
}

} // namespace vq::app
