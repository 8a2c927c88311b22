#pragma once

#include "platform/Clipboard.h"

#include <QObject>

namespace vq::platform {

// The clipboard through QClipboard (Qt's xcb backend on X11).
class SystemClipboard final : public QObject, public Clipboard {
public:
    SystemClipboard();

    bool write(const QString& mimeType, const QByteArray& data) override;
    std::optional<QByteArray> read(const QString& mimeType) const override;
    quint64 changeCount() const override { return m_changeCount; }

private:
    quint64 m_changeCount = 0;
};

} // namespace vq::platform
