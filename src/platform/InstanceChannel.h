#pragma once

#include "platform/Services.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace vq::platform {

// The most files one request names, and the longest request line: a later start handed more
// sends the first ones that fit and counts the rest as left out (InstanceRequest::leftOut).
inline constexpr qsizetype kMaxInstanceFiles = 256;
inline constexpr qsizetype kMaxInstanceLine = 2 * 1024 * 1024;

// What a second start of the program asks of the running one. Only these commands exist.
struct InstanceRequest {
    enum class Command { reopen, openFiles };
    Command command = Command::reopen;
    QStringList files; // absolute paths, for openFiles
    qsizetype leftOut = 0; // files handed to the later start beyond those sent, for openFiles

    bool operator==(const InstanceRequest&) const = default;
};

// The running instance's answer: ok, or the user-facing reason the request failed.
struct InstanceAnswer {
    bool ok = true;
    QString error;

    bool operator==(const InstanceAnswer&) const = default;
};

// The wire format: one line of compact JSON each way.
QByteArray encodeInstanceRequest(const InstanceRequest& request);
// The request for files as a later start sends it: as many of the files, in order, as one
// request may name and its line holds; the others counted in leftOut.
InstanceRequest filesRequest(const QStringList& files);
// nullopt for anything that is not exactly one of the fixed commands (the reason in *why).
std::optional<InstanceRequest> decodeInstanceRequest(const QByteArray& line, QString* why = nullptr);
QByteArray encodeInstanceAnswer(const InstanceAnswer& answer);
std::optional<InstanceAnswer> decodeInstanceAnswer(const QByteArray& line);

// One instance per user and display. The first start claims the channel and serves requests;
// a later start finds it claimed and hands its request over.
class InstanceChannel : public QObject {
    Q_OBJECT
public:
    enum class Claim { claimed, heldByOther, failed };

    ~InstanceChannel() override = default;

    // Claims the channel for this process, or finds the instance that holds it.
    virtual Claim claim() = 0;
    // Why the last claim failed, in words for the user.
    virtual QString claimError() const { return {}; }
    // Sends a request to the instance that holds the channel and waits (bounded) for its answer;
    // nullopt when no answer came.
    virtual std::optional<InstanceAnswer> send(const InstanceRequest& request) = 0;

    // Serves the requests of later starts (main thread); unset, requests are refused. The
    // handler answers through reply, at once or once the work is done (files hung or refused),
    // so that the later start's exit status tells how it went; at most once.
    using Reply = std::function<void(const InstanceAnswer&)>;
    std::function<void(const InstanceRequest&, Reply reply)> onRequest;
};

template <>
std::shared_ptr<InstanceChannel> makeDefaultService<InstanceChannel>();

} // namespace vq::platform
