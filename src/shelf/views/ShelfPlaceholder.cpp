/*
 * Sets up the empty-shelf pill as a hidden widget that ignores the mouse but has an accessible
 * name.
 */
#include "shelf/views/ShelfPlaceholder.h"

#include "foundation/Localized.h"

namespace vq::shelf {

ShelfPlaceholder::ShelfPlaceholder(QWidget* parent) : skin::FlippedView(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(foundation::localized(QStringLiteral("截图会挂在这里")));
    hide();
}

} // namespace vq::shelf
