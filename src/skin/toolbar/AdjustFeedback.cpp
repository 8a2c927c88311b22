/*
 * Keeps one replaceable callback and runs it on request.
 */
#include "skin/toolbar/AdjustFeedback.h"

namespace vq {

namespace {
std::function<void()>& handler()
{
    // Built on first use, so static initialization order does not matter.
    static std::function<void()> h;
    return h;
}
} // namespace

void playAdjustFeedback()
{
    if (handler()) {
        handler()();
    }
}

void setAdjustFeedbackHandler(std::function<void()> h)
{
    handler() = std::move(h);
}

} // namespace vq
