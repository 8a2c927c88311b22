#pragma once

#include "platform/InstanceChannel.h"

#include <QString>

class QLocalServer;
class QLocalSocket;

namespace vq::platform {

// The channel as a local socket in the private per-user runtime folder (0700), one per display:
// the socket itself is 0600, and a connection from another user is refused. Requests are one
// JSON line of the fixed commands; anything else is logged and refused.
class LocalInstanceChannel final : public InstanceChannel {
    Q_OBJECT
public:
    // folder empty: the private temporary folder; display empty: $DISPLAY.
    explicit LocalInstanceChannel(QString folder = {}, QString display = {});
    ~LocalInstanceChannel() override;

    Claim claim() override;
    std::optional<InstanceAnswer> send(const InstanceRequest& request) override;

    QString socketPath() const { return m_path; }

private:
    void accept();
    void serve(QLocalSocket* socket);

    QString m_path;
    QLocalServer* m_server = nullptr;
};

} // namespace vq::platform
