#include "capture/CapturePNGHandOff.h"

#include "foundation/Pasteboard.h"
#include "platform/Clipboard.h"

#include <utility>

namespace vq::capture {

CapturePNGHandOff::CapturePNGHandOff(std::shared_ptr<platform::Clipboard> clipboard) : m_clipboard(std::move(clipboard))
{
}

void CapturePNGHandOff::claim()
{
    std::shared_ptr<platform::Clipboard> clipboard;
    {
        std::lock_guard lock(m_mutex);
        if (!m_clipboard || m_voided) {
            return;
        }
        m_offering = true;
        clipboard = m_clipboard;
    }
    const bool taken = clipboard->claimServedOffMain(foundation::kPNGMimeType);
    std::lock_guard lock(m_mutex);
    m_claimed = taken;
    m_offering = taken;
}

void CapturePNGHandOff::encoded(std::optional<QByteArray> png)
{
    std::shared_ptr<platform::Clipboard> clipboard;
    QByteArray data;
    bool claimed = false;
    std::optional<QByteArray> made;
    {
        std::lock_guard lock(m_mutex);
        m_outcome.png = std::move(png);
        claimed = m_claimed;
        if (claimed) {
            clipboard = m_clipboard;
            made = m_outcome.png;
        } else if (m_outcome.png && m_clipboard && !m_voided) {
            m_offering = true;
            clipboard = m_clipboard;
            data = *m_outcome.png;
        }
    }
    if (!clipboard) {
        return;
    }
    if (claimed) {
        // Without a PNG the claim is given up (the readers are refused) and the main thread writes
        // what the delivery encodes again; a claim another program's copy ended is not retried.
        const bool taken = clipboard->provideClaimed(foundation::kPNGMimeType, made) && made;
        std::lock_guard lock(m_mutex);
        m_outcome.onClipboard = taken;
        return;
    }
    // Outside the lock: the clipboard waits for the X server, and a cancel must not wait for it.
    const bool taken = clipboard->writeServedOffMain(foundation::kPNGMimeType, data);
    std::lock_guard lock(m_mutex);
    m_outcome.onClipboard = taken;
    m_offering = taken; // refused: nothing changed, so a cancel can still void the operation
}

bool CapturePNGHandOff::voidHandOff()
{
    std::lock_guard lock(m_mutex);
    if (m_offering) {
        return false;
    }
    m_voided = true;
    return true;
}

void CapturePNGHandOff::finish(QImage picture)
{
    Outcome outcome;
    {
        std::lock_guard lock(m_mutex);
        m_outcome.picture = std::move(picture);
        outcome = m_outcome;
    }
    m_finished = true;
    if (auto then = std::exchange(m_then, nullptr)) {
        then(std::move(outcome));
    }
}

void CapturePNGHandOff::whenFinished(std::function<void(Outcome)> then)
{
    if (!m_finished) {
        m_then = std::move(then);
        return;
    }
    Outcome outcome;
    {
        std::lock_guard lock(m_mutex);
        outcome = m_outcome;
    }
    then(std::move(outcome));
}

} // namespace vq::capture
