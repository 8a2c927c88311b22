#pragma once

#include "support/UpdateFeed.h"

#include <QObject>
#include <QPointer>
#include <QSslConfiguration>

#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace vq::support {

// One GET of the update feed, judged as it arrives. Finishes exactly once, on the main thread,
// with a result or with nothing; every refusal is logged. Its own network manager is thrown
// away with it: no cookies, cache or credentials survive a check.
class UpdateFetch : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMaximumBody = 16384;
    static constexpr double kIdleTimeout = 8.0; // longest wait for further data
    static constexpr double kTotalTimeout = 14.0; // longest the whole transfer may take

    using Done = std::function<void(std::optional<UpdateResult>)>;

    UpdateFetch(QUrl feed, qint64 runningBuild, SystemVersion system, QSslConfiguration tls, Done done,
                QObject* parent = nullptr);
    ~UpdateFetch() override;

    void start();

private:
    void onRedirected(const QUrl& target);
    void onReadyRead();
    void onFinished();
    bool responseAcceptable();
    void fail(const char* why);
    void finish(std::optional<UpdateResult> result);
    void armIdleTimeout();

    QUrl m_feed;
    qint64 m_runningBuild;
    SystemVersion m_system;
    QSslConfiguration m_tls;
    Done m_done;
    QNetworkAccessManager* m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    QByteArray m_body;
    bool m_responseChecked = false;
    bool m_finished = false;
    quint64 m_idleTask = 0;
    quint64 m_totalTask = 0;
};

} // namespace vq::support
