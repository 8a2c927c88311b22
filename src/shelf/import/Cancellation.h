#pragma once

#include <atomic>
#include <exception>
#include <memory>

namespace vq::shelf {

// A cancellation flag shared between the one who starts off-main work and the work itself.
class CancelToken {
public:
    void cancel() { m_cancelled.store(true, std::memory_order_relaxed); }
    bool isCancelled() const { return m_cancelled.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> m_cancelled{false};
};

// Thrown by work that noticed its token was cancelled; never shown to the user.
class ImportCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "cancelled"; }
};

inline void throwIfCancelled(const CancelToken* token)
{
    if (token && token->isCancelled()) {
        throw ImportCancelled();
    }
}

} // namespace vq::shelf
