#pragma once

#include "foundation/Localized.h"

namespace vq::shelf {

// A text about a number of things: its own key for one (the English reads "1 item", not
// "1 items"), the general key with the number as {0} otherwise. Both keys are written with
// textKey at the call, so the translation check finds them.
inline QString countedText(qint64 count, const char* one, const char* many)
{
    return count == 1 ? foundation::localized(QString::fromUtf8(one))
                      : foundation::localized(QString::fromUtf8(many), {count});
}

} // namespace vq::shelf
