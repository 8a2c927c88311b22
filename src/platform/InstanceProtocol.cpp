#include "platform/InstanceChannel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace vq::platform {

namespace {

constexpr qsizetype kMaxFiles = 256;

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
    }
    return line(object);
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
    if (command == QLatin1String("reopen") && object.size() == 1) {
        request.command = InstanceRequest::Command::reopen;
        return request;
    }
    if (command != QLatin1String("open") || object.size() != 2 || !object.value("files").isArray()) {
        fail(why, QStringLiteral("unknown command"));
        return std::nullopt;
    }
    const QJsonArray files = object.value("files").toArray();
    if (files.isEmpty() || files.size() > kMaxFiles) {
        fail(why, QStringLiteral("bad number of files"));
        return std::nullopt;
    }
    request.command = InstanceRequest::Command::openFiles;
    for (const QJsonValue& value : files) {
        const QString path = value.toString();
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
    answer.error = document.object().value("error").toString();
    return answer;
}

} // namespace vq::platform
