#pragma once

#include <QHash>
#include <QImage>
#include <QString>

namespace vq::skin {

// Rendered toolbar icons by tool identifier; filled by the toolbar buttons, emptied under
// memory pressure. Main thread only.
QHash<QString, QImage>& hudIconCache();

} // namespace vq::skin
