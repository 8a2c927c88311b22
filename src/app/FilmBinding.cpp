#include "app/FilmBinding.h"

#include "editor/EditorState.h"

namespace vq::app {

std::optional<qint64> FilmBinding::revisionFor(const QImage& image) const
{
    if (isSameImage(image, displayedAtOpen)) {
        return revisionAtOpen;
    }
    if (savedImage && isSameImage(image, *savedImage)) {
        return savedRevision;
    }
    if (isSameImage(image, original)) {
        return 0;
    }
    return std::nullopt;
}

} // namespace vq::app
