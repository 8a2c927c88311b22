/*
 * Turns FFmpeg's negative result codes into PlatformError exceptions, so that a call wrapped in
 * avCheck either throws or hands on its non-negative result.
 */
#include "recording/media/AvError.h"

extern "C" {
#include <libavutil/error.h>
}

namespace vq::recording {

platform::PlatformError avError(const QString& what, int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return platform::PlatformError(kMediaErrorDomain, code, what + QStringLiteral(": ") + QString::fromUtf8(text));
}

int avCheck(int code, const QString& what)
{
    if (code < 0) {
        throw avError(what, code);
    }
    return code;
}

} // namespace vq::recording
