#pragma once

#include <QString>

namespace vq::support {

// The program's version text ("—" when the program set none); shown by the About window, the
// status menu and the feedback report. The build text is bundleBuildString (UpdateFeed.h).
QString appVersionString();

} // namespace vq::support
