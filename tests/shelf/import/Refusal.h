#pragma once

#include "foundation/PirkError.h"

#include <QString>

#include <functional>

namespace vq::shelf::test {

// The message a call refuses with, or "(no refusal)" when it returns.
inline QString refusal(const std::function<void()>& call)
{
    try {
        call();
    } catch (const foundation::PirkError& error) {
        return error.message();
    }
    return QStringLiteral("(no refusal)");
}

} // namespace vq::shelf::test
