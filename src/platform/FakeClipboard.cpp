#include "platform/FakeClipboard.h"

namespace vq::platform {

bool FakeClipboard::write(const QString& mimeType, const QByteArray& data)
{
    ++m_writeAttempts;
    if (m_refuse) {
        return false;
    }
    m_contents = {{mimeType, data}};
    ++m_changeCount;
    return true;
}

std::optional<QByteArray> FakeClipboard::read(const QString& mimeType) const
{
    const auto it = m_contents.constFind(mimeType);
    if (it == m_contents.constEnd()) {
        return std::nullopt;
    }
    return *it;
}

void FakeClipboard::setExternalContents(const QHash<QString, QByteArray>& contents)
{
    m_contents = contents;
    ++m_changeCount;
}

} // namespace vq::platform
