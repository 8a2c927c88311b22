#pragma once

#include "support/feedback/FeedbackReport.h"

#include <QObject>
#include <QPointer>
#include <QSslConfiguration>

#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace vq::support {

// One POST of a feedback report. Finishes exactly once, on the main thread, with nothing
// (accepted) or the reason it was not. The local checks come first, then the endpoint; each send
// has its own network manager, without cookies, cache or credentials, thrown away with it.
class FeedbackUpload : public QObject {
    Q_OBJECT
public:
    // The answer is read up to this size; a longer one is not a feedback service's.
    static constexpr qint64 kMaximumAnswer = 64 * 1024;
    struct Timeouts {
        double idle; // longest wait for further data
        double total; // longest the whole exchange may take
    };
    static Timeouts timeoutsFor(bool withAttachments) { return withAttachments ? Timeouts{20, 30} : Timeouts{10, 15}; }

    using Done = std::function<void(std::optional<BugFeedbackError>)>;

    FeedbackUpload(std::optional<QUrl> endpoint, BugFeedbackInput input, Done done,
                   QSslConfiguration tls = QSslConfiguration::defaultConfiguration(), QObject* parent = nullptr);
    ~FeedbackUpload() override;

    // May finish before it returns (a local refusal), always through done.
    void start();

private:
    void onReadyRead();
    void onFinished();
    void armIdleTimeout();
    void finish(std::optional<BugFeedbackError> outcome);

    std::optional<QUrl> m_endpoint;
    BugFeedbackInput m_input;
    Done m_done;
    QSslConfiguration m_tls;
    Timeouts m_timeouts{};
    QNetworkAccessManager* m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    QByteArray m_body;
    bool m_finished = false;
    quint64 m_idleTask = 0;
    quint64 m_totalTask = 0;
};

} // namespace vq::support
