/*
 * Models clipboard contents as one of three states: stored data, a lazy provider, or a claimed
 * type still waiting for its data. Each successful change of contents drops the other states, sets
 * the ownership flag and raises the change count. Refused writes leave all of that alone and only
 * add to the attempt count.
 */
#include "platform/FakeClipboard.h"

namespace vq::platform {

bool FakeClipboard::write(const QString& mimeType, const QByteArray& data)
{
    return writeAll({{mimeType, data}});
}

bool FakeClipboard::writeAll(const ClipboardItem& contents)
{
    ++m_writeAttempts;
    if (m_refuse || contents.isEmpty()) {
        return false;
    }
    m_contents.clear();
    for (const auto& [type, data] : contents) {
        // If a type is listed twice, the first entry wins.
        if (!m_contents.contains(type)) {
            m_contents.insert(type, data);
        }
    }
    m_lazy.reset();
    m_lazyType.clear();
    m_pendingClaim.clear();
    m_owned = true;
    ++m_changeCount;
    return true;
}

bool FakeClipboard::claimServedOffMain(const QString& mimeType)
{
    if (!m_servesOffMain || !m_claimsAhead || m_refuse) {
        return false;
    }
    m_contents.clear();
    m_lazy.reset();
    m_lazyType.clear();
    m_pendingClaim = mimeType;
    m_owned = true;
    ++m_changeCount;
    return true;
}

bool FakeClipboard::provideClaimed(const QString& mimeType, const std::optional<QByteArray>& data)
{
    // A claim that a later write, clear or external change has replaced is no longer pending, so
    // its late data is turned away and cannot overwrite the newer contents.
    if (m_pendingClaim.isEmpty() || m_pendingClaim != mimeType) {
        return false;
    }
    m_pendingClaim.clear();
    // No data means the claim is given up: the clipboard ends up empty and unowned, which counts
    // as another change.
    if (!data) {
        m_owned = false;
        ++m_changeCount;
        return true;
    }
    ++m_offMainWrites;
    // The change count stays as it is, because the claim already raised it: claiming and then
    // providing adds 1, not 2.
    m_contents.insert(mimeType, *data);
    return true;
}

bool FakeClipboard::writeLazy(const QString& mimeType, std::shared_ptr<ClipboardDataProvider> provider)
{
    ++m_writeAttempts;
    if (m_refuse) {
        return false;
    }
    m_contents.clear();
    m_pendingClaim.clear();
    m_lazy = std::move(provider);
    m_lazyType = mimeType;
    m_owned = true;
    ++m_changeCount;
    return true;
}

void FakeClipboard::clear()
{
    // Contents set by another program are not ours to remove.
    if (!m_owned) {
        return;
    }
    m_contents.clear();
    m_lazy.reset();
    m_lazyType.clear();
    m_pendingClaim.clear();
    m_owned = false;
    ++m_changeCount;
}

std::optional<QByteArray> FakeClipboard::read(const QString& mimeType) const
{
    if (m_lazy) {
        // The provider is asked anew on each read; nothing is cached.
        return mimeType == m_lazyType ? m_lazy->provideData(mimeType) : std::nullopt;
    }
    const auto it = m_contents.constFind(mimeType);
    if (it == m_contents.constEnd()) {
        return std::nullopt;
    }
    return *it;
}

QStringList FakeClipboard::formats() const
{
    if (m_lazy) {
        return {m_lazyType};
    }
    if (!m_pendingClaim.isEmpty()) {
        return {m_pendingClaim};
    }
    QStringList types = m_contents.keys();
    types.sort();
    return types;
}

void FakeClipboard::setExternalContents(const QHash<QString, QByteArray>& contents)
{
    m_contents = contents;
    m_pendingClaim.clear();
    m_lazy.reset();
    m_lazyType.clear();
    m_owned = false;
    ++m_changeCount;
}

} // namespace vq::platform
