#pragma once

#include "platform/Clipboard.h"

#include <QHash>
#include <QStringList>

namespace vq::platform {

// A clipboard in memory. refuseWrites() makes every write fail the way a refused X11 ownership
// change does: the contents stay as they were.
class FakeClipboard final : public Clipboard {
public:
    bool write(const QString& mimeType, const QByteArray& data) override;
    bool writeServed(const QString& mimeType, const QByteArray& data) override
    {
        ++m_servedWrites;
        return write(mimeType, data);
    }
    // Refused unless servesOffMain(true); not thread-safe, like the rest of the fake: for tests
    // whose off-main work runs on the test's thread.
    bool writeServedOffMain(const QString& mimeType, const QByteArray& data) override
    {
        if (!m_servesOffMain) {
            return false;
        }
        ++m_offMainWrites;
        return write(mimeType, data);
    }
    // Taken only when servesOffMain(true) and claimsAhead(true); while the claim waits for its
    // data, the type is on offer (formats()) and read() has nothing.
    bool claimServedOffMain(const QString& mimeType) override;
    bool provideClaimed(const QString& mimeType, const std::optional<QByteArray>& data) override;
    std::optional<QByteArray> read(const QString& mimeType) const override;
    quint64 changeCount() const override { return m_changeCount; }
    bool writeLazy(const QString& mimeType, std::shared_ptr<ClipboardDataProvider> provider) override;
    bool writeAll(const ClipboardItem& contents) override;
    void clear() override;
    bool ownsContents() const override { return m_owned; }

    // The types on offer, as a reader's TARGETS request would list them.
    QStringList formats() const;
    // The provider of the lazy offer while it stands (released when the contents change).
    std::shared_ptr<ClipboardDataProvider> lazyProvider() const { return m_lazy; }

    // Another program puts contents on the clipboard.
    void setExternalContents(const QHash<QString, QByteArray>& contents);
    void refuseWrites(bool refuse) { m_refuse = refuse; }
    int writeAttempts() const { return m_writeAttempts; }
    // Writes made through writeServed (also counted as attempts).
    int servedWrites() const { return m_servedWrites; }
    void setServesOffMain(bool serves) { m_servesOffMain = serves; }
    // Writes made through writeServedOffMain (also counted as attempts).
    int offMainWrites() const { return m_offMainWrites; }
    void setClaimsAhead(bool claims) { m_claimsAhead = claims; }
    // The type claimed and still waiting for its data (empty when none).
    QString pendingClaim() const { return m_pendingClaim; }

private:
    QHash<QString, QByteArray> m_contents;
    QString m_lazyType;
    std::shared_ptr<ClipboardDataProvider> m_lazy;
    bool m_owned = false;
    quint64 m_changeCount = 0;
    bool m_refuse = false;
    int m_writeAttempts = 0;
    int m_servedWrites = 0;
    bool m_servesOffMain = false;
    int m_offMainWrites = 0;
    bool m_claimsAhead = false;
    QString m_pendingClaim;
};

} // namespace vq::platform
