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
        if (!m_contents.contains(type)) {
            m_contents.insert(type, data);
        }
    }
    m_lazy.reset();
    m_lazyType.clear();
    m_owned = true;
    ++m_changeCount;
    return true;
}

bool FakeClipboard::writeLazy(const QString& mimeType, std::shared_ptr<ClipboardDataProvider> provider)
{
    ++m_writeAttempts;
    if (m_refuse) {
        return false;
    }
    m_contents.clear();
    m_lazy = std::move(provider);
    m_lazyType = mimeType;
    m_owned = true;
    ++m_changeCount;
    return true;
}

void FakeClipboard::clear()
{
    if (!m_owned) {
        return;
    }
    m_contents.clear();
    m_lazy.reset();
    m_lazyType.clear();
    m_owned = false;
    ++m_changeCount;
}

std::optional<QByteArray> FakeClipboard::read(const QString& mimeType) const
{
    if (m_lazy) {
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
    QStringList types = m_contents.keys();
    types.sort();
    return types;
}

void FakeClipboard::setExternalContents(const QHash<QString, QByteArray>& contents)
{
    m_contents = contents;
    m_lazy.reset();
    m_lazyType.clear();
    m_owned = false;
    ++m_changeCount;
}

} // namespace vq::platform
