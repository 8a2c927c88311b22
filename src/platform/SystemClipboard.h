#pragma once

#include "platform/Clipboard.h"

#include <QObject>

#include <atomic>
#include <memory>

class QMimeData;

namespace vq::platform {

class X11ClipboardServer;

// The clipboard through QClipboard (Qt's xcb backend on X11).
class SystemClipboard final : public QObject, public Clipboard {
public:
    SystemClipboard();
    ~SystemClipboard() override;

    bool write(const QString& mimeType, const QByteArray& data) override;
    bool writeServed(const QString& mimeType, const QByteArray& data) override;
    bool writeServedOffMain(const QString& mimeType, const QByteArray& data) override;
    bool claimServedOffMain(const QString& mimeType) override;
    void prepareClaim() override;
    bool provideClaimed(const QString& mimeType, const std::optional<QByteArray>& data) override;
    std::optional<QByteArray> read(const QString& mimeType) const override;
    quint64 changeCount() const override { return m_changeCount; }
    bool writeLazy(const QString& mimeType, std::shared_ptr<ClipboardDataProvider> provider) override;
    bool writeAll(const ClipboardItem& contents) override;
    void clear() override;
    bool ownsContents() const override;
    bool handOverToManager(int timeoutMs) override;

private:
    // Hands mime to the clipboard and tells whether the program now holds it.
    bool offer(QMimeData* mime, const QString& probeType, const std::optional<QByteArray>& probeData);

    std::atomic<quint64> m_changeCount{0}; // also counted by writeServedOffMain's thread
    // Serves single-type copies on its own thread (X11 only; null elsewhere). Set once, before
    // any write.
    std::unique_ptr<X11ClipboardServer> m_server;
};

} // namespace vq::platform
