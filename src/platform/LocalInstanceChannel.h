#pragma once

#include "platform/InstanceChannel.h"

#include <QString>

class QLocalSocket;
class QSocketNotifier;

namespace vq::platform {

// The channel as a local socket in the private per-user runtime folder (0700), one per user and
// display (host and display number: ":2" and ":2.0" are one display): the socket itself is 0600,
// and a connection from another user is refused. Requests are one JSON line of the fixed
// commands; anything else is logged and refused.
//
// The listening socket is the channel's own rather than a QLocalServer, which closes itself for
// good on the first failed accept (out of file descriptors, say) and leaves the program
// unguarded. Here a failed accept turns that one caller away and the channel keeps listening.
class LocalInstanceChannel final : public InstanceChannel {
    Q_OBJECT
public:
    // folder empty: the private temporary folder; display empty: $DISPLAY.
    explicit LocalInstanceChannel(QString folder = {}, QString display = {});
    ~LocalInstanceChannel() override;

    Claim claim() override;
    std::optional<InstanceAnswer> send(const InstanceRequest& request) override;

    QString socketPath() const { return m_path; }
    // Why the last claim failed, for the user.
    QString claimError() const override { return m_error; }

    // The channel's name for a display: "instance-<uid>-<host>_<number>", the screen left out.
    static QString channelName(const QString& display);

private:
    bool listen();
    void acceptPending();
    // Accepts and closes one waiting connection with the spare descriptor, when the process
    // has none left: the caller is turned away instead of knocking for ever.
    void turnAwayOne();
    void serve(QLocalSocket* socket);

    QString m_path;
    QString m_error;
    int m_listener = -1;
    int m_spare = -1;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace vq::platform
