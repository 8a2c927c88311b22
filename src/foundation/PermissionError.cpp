/*
 * Decides whether a platform error means that screen capture was refused, first by domain and
 * code, then by the wording of its description.
 */
#include "foundation/PermissionError.h"

namespace vq::foundation {

bool isScreenCapturePermissionError(const platform::PlatformError& error)
{
    if (error.domain() == platform::kScreenCaptureStreamErrorDomain
        && error.code() == platform::kScreenCaptureUserDeclinedCode) {
        return true;
    }
    // "User declined screen access" matches; "declined" alone does not.
    const QString text = error.description().toLower();
    return text.contains(QLatin1String("declined"))
        && (text.contains(QLatin1String("tcc")) || text.contains(QLatin1String("capture"))
            || text.contains(QLatin1String("screen")));
}

} // namespace vq::foundation
