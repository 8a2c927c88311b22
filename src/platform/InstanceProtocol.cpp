/*
 * Converts requests and answers to single JSON lines and back. Requests are decoded strictly: the
 * number of keys must match the command, and one bad path refuses the whole request. Answers are
 * read more loosely, needing only a boolean "ok". filesRequest() shortens a file list to the count
 * the decoder accepts and measures the real encoded line to judge its length.
 */
#include "platform/InstanceChannel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace vq::platform {

namespace {

// Compact JSON escapes line breaks inside strings, so the final newline is the only one and marks
// the end of the message.
QByteArray line(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

bool fail(QString* why, const QString& reason)
{
    if (why) {
        *why = reason;
    }
    return false;
}

} // namespace

QByteArray encodeInstanceRequest(const InstanceRequest& request)
{
    QJsonObject object;
    if (request.command == InstanceRequest::Command::reopen) {
        object.insert("command", "reopen");
    } else {
        object.insert("command", "open");
        object.insert("files", QJsonArray::fromStringList(request.files));
        if (request.leftOut > 0) {
            object.insert("left_out", double(request.leftOut)); // only then: an older instance reads the rest
        }
    }
    return line(object);
}

InstanceRequest filesRequest(const QStringList& files)
{
    InstanceRequest request{InstanceRequest::Command::openFiles, files.mid(0, kMaxInstanceFiles), 0};
    // With 300 files, 256 are kept and 44 counted here.
    request.leftOut = files.size() - request.files.size();
    // Paths of any length: the line must fit what the running instance reads.
    while (request.files.size() > 1 && encodeInstanceRequest(request).size() > kMaxInstanceLine) {
        // Shrinks the list in proportion to the excess: 200 files in a 4 MiB line become 200 * 2 /
        // 4 = 100. If the paths kept are longer than average, the next round cuts again. The
        // quotient is below the current count while the line is too long, so each round drops at
        // least one file, and the loop stops at one.
        const qsizetype keep =
            std::max<qsizetype>(1, request.files.size() * kMaxInstanceLine / encodeInstanceRequest(request).size());
        request.leftOut += request.files.size() - keep;
        request.files.resize(keep);
    }
    return request;
}

std::optional<InstanceRequest> decodeInstanceRequest(const QByteArray& text, QString* why)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.trimmed(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        fail(why, QStringLiteral("not a JSON object"));
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    const QString command = object.value("command").toString();
    InstanceRequest request;
    // A reopen with extra keys falls through and is refused below as an unknown command.
    if (command == QLatin1String("reopen") && object.size() == 1) {
        request.command = InstanceRequest::Command::reopen;
        return request;
    }
    const bool countsLeftOut = object.contains("left_out");
    // Counting the keys refuses any unexpected one: "command" and "files", plus "left_out" when
    // present.
    if (command != QLatin1String("open") || object.size() != (countsLeftOut ? 3 : 2)
        || !object.value("files").isArray()) {
        fail(why, QStringLiteral("unknown command"));
        return std::nullopt;
    }
    const QJsonArray files = object.value("files").toArray();
    if (files.isEmpty() || files.size() > kMaxInstanceFiles) {
        fail(why, QStringLiteral("%1 files in one request; at most %2").arg(files.size()).arg(kMaxInstanceFiles));
        return std::nullopt;
    }
    if (countsLeftOut) {
        const QJsonValue leftOut = object.value("left_out");
        const double count = leftOut.toDouble(-1);
        // A value that is not a number reads as -1 and fails. Zero is refused too, as the encoder
        // omits the key then. Whole numbers up to 1e9 convert to qsizetype exactly.
        if (!leftOut.isDouble() || count < 1 || count > 1e9 || count != std::floor(count)) {
            fail(why, QStringLiteral("a bad count of files left out"));
            return std::nullopt;
        }
        request.leftOut = qsizetype(count);
    }
    request.command = InstanceRequest::Command::openFiles;
    for (const QJsonValue& value : files) {
        const QString path = value.toString();
        // toString() turns a non-string into an empty path, hence the type check. A NUL character
        // would end the path early in system calls.
        if (!value.isString() || !path.startsWith('/') || path.contains(QChar(0))) {
            fail(why, QStringLiteral("a file is not an absolute path"));
            return std::nullopt;
        }
        request.files.append(path);
    }
    return request;
}

QByteArray encodeInstanceAnswer(const InstanceAnswer& answer)
{
    QJsonObject object{{"ok", answer.ok}};
    // Error text set beside ok = true is not sent.
    if (!answer.ok) {
        object.insert("error", answer.error);
    }
    return line(object);
}

std::optional<InstanceAnswer> decodeInstanceAnswer(const QByteArray& text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.trimmed());
    if (!document.isObject() || !document.object().value("ok").isBool()) {
        return std::nullopt;
    }
    InstanceAnswer answer;
    answer.ok = document.object().value("ok").toBool();
    // A missing "error" gives an empty string, also for a failed answer.
    answer.error = document.object().value("error").toString();
    return answer;
}

} // namespace vq::platform
