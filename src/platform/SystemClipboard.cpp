#include "platform/SystemClipboard.h"

#include "platform/FakeClipboard.h"
#include "platform/Services.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace vq::platform {

SystemClipboard::SystemClipboard()
{
    connect(QGuiApplication::clipboard(), &QClipboard::changed, this, [this](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard) {
            ++m_changeCount;
        }
    });
}

bool SystemClipboard::write(const QString& mimeType, const QByteArray& data)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    const quint64 before = m_changeCount;
    auto* mime = new QMimeData;
    mime->setData(mimeType, data);
    // Replaces the contents in one step: the X server refuses the ownership change (for example
    // when another program took the selection later) or grants it; it is never cleared first.
    clipboard->setMimeData(mime, QClipboard::Clipboard);
    if (m_changeCount == before) {
        ++m_changeCount;
    }
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        return clipboard->ownsClipboard();
    }
    // Platforms without selection ownership (offscreen) keep the data in the process.
    const QMimeData* now = clipboard->mimeData(QClipboard::Clipboard);
    return now && now->data(mimeType) == data;
}

std::optional<QByteArray> SystemClipboard::read(const QString& mimeType) const
{
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!mime || !mime->hasFormat(mimeType)) {
        return std::nullopt;
    }
    return mime->data(mimeType);
}

template <>
std::shared_ptr<Clipboard> makeDefaultService<Clipboard>()
{
    if (useFakes()) {
        return std::make_shared<FakeClipboard>();
    }
    return std::make_shared<SystemClipboard>();
}

} // namespace vq::platform
