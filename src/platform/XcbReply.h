#pragma once

#include <cstdlib>
#include <memory>

namespace vq::platform {

// Replies, errors and events from xcb are malloc'ed and the caller frees them.
struct XcbFree {
    void operator()(void* p) const { std::free(p); }
};
template <class T>
using XcbReply = std::unique_ptr<T, XcbFree>;

} // namespace vq::platform
