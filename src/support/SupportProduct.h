#pragma once

#include <QString>
#include <QUrl>

namespace vq::support {

// Product settings fixed at build time (src/support/CMakeLists.txt). An empty setting leaves the
// button that would use it disabled.
QUrl productWebsiteURL();
QString supportMailAddress();
QUrl supportMailURL(); // mailto: of the address, empty without one
QString copyrightNotice();

} // namespace vq::support
