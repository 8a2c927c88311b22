/*
 * Works out from a file's metadata whether it was received over AirDrop, came from somewhere else,
 * or cannot be told yet. classifyAirDropOrigin asks three sources in a fixed order: the quarantine
 * attribute, the quarantine properties, then the where-from list. The first two answer with
 * nothing when they hold no evidence, which passes the question on; the last turns missing
 * evidence into unknown. Two separate checks judge a file by its extension alone, and the partial
 * one overrules the image one.
 */
#include "shelf/import/AirDropOrigin.h"

#include <QMimeDatabase>
#include <QSet>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <algorithm>

namespace vq::shelf {

namespace {

const QString kAgent = QStringLiteral("sharingd");

// A substring match, so an identifier such as "com.apple.sharingd" counts as well as the bare
// name.
bool namesAgent(const QString& text)
{
    return text.contains(kAgent, Qt::CaseInsensitive);
}

std::optional<QString> utf8(const QByteArray& bytes)
{
    // Stateless makes a sequence cut off at the end an error instead of a remainder kept for a
    // next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Converting to QString runs the decoding, so it has to come before hasError is asked.
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}

QString trimmedOf(QString text, const QString& characters)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && characters.contains(text[start])) {
        ++start;
    }
    while (end > start && characters.contains(text[end - 1])) {
        --end;
    }
    return text.mid(start, end - start);
}

// The quarantine attribute: "flags;time;agent;...". Its answer, or none to ask further.
std::optional<AirDropOrigin> fromQuarantine(const QByteArray& bytes)
{
    const std::optional<QString> text = utf8(bytes);
    if (!text) {
        return std::nullopt;
    }
    // NUL is not white space to QString::trimmed, hence the explicit set.
    const QString trimmed = trimmedOf(*text, QString(QChar(0)) + QStringLiteral(" \t\r\n"));
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    // Empty parts hold the positions: in "0081;5f;;x" the agent is the empty third field, not "x".
    const QStringList fields = trimmed.split(u';', Qt::KeepEmptyParts);
    const QString flags = fields.value(0).toLower();
    const QString agent = fields.size() >= 3 ? fields[2].trimmed() : QString();
    if (namesAgent(agent)) {
        return AirDropOrigin::airDrop;
    }
    // The flags count only when no agent is named: "0083;5f;sharingd" was already answered as
    // airDrop above, while "0083;5f;" ends here as other.
    if (!agent.isEmpty() || flags.startsWith(QStringLiteral("0083"))) {
        return AirDropOrigin::other;
    }
    return std::nullopt;
}

std::optional<AirDropOrigin> fromProperties(const QVariantMap& properties)
{
    // The first key with a non-blank string decides alone; the bundle identifier is read only when
    // the name is missing, blank or not a string.
    for (const QString& key : {kQuarantineAgentName, kQuarantineAgentBundle}) {
        const QVariant value = properties.value(key);
        if (value.typeId() == QMetaType::QString && !value.toString().trimmed().isEmpty()) {
            return namesAgent(value.toString()) ? AirDropOrigin::airDrop : AirDropOrigin::other;
        }
    }
    return std::nullopt;
}

// An XML property list holding an array of strings; none for anything else.
std::optional<QStringList> stringArray(const QByteArray& bytes)
{
    QXmlStreamReader xml(bytes);
    QStringList strings;
    int depth = 0;
    bool inArray = false;
    bool sawArray = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            ++depth;
            const auto name = xml.name();
            if (name == u"plist" && depth == 1) {
                continue;
            }
            // sawArray stays set, so a second array falls through to the rejection below.
            if (name == u"array" && depth == 2 && !sawArray) {
                inArray = sawArray = true;
                continue;
            }
            if (name == u"string" && inArray && depth == 3) {
                strings.append(xml.readElementText());
                // readElementText has consumed the end tag, so the end branch never sees it and
                // the depth is lowered here.
                --depth;
                continue;
            }
            return std::nullopt;
        }
        if (xml.isEndElement()) {
            --depth;
            inArray = inArray && depth >= 2;
        }
    }
    // An empty array still yields an empty list; malformed XML, or an element nested inside a
    // string, yields none.
    if (xml.hasError() || !sawArray) {
        return std::nullopt;
    }
    return strings;
}

// One entry that looks like a URL settles it as other; with nothing but plain names, such as "My
// Phone", it is airDrop. Blank entries are no evidence.
AirDropOrigin fromWhereFroms(const std::optional<QByteArray>& bytes)
{
    if (!bytes) {
        return AirDropOrigin::unknown;
    }
    const std::optional<QStringList> entries = stringArray(*bytes);
    if (!entries) {
        return AirDropOrigin::unknown;
    }
    bool any = false;
    for (const QString& entry : *entries) {
        const QString text = entry.trimmed().toLower();
        if (text.isEmpty()) {
            continue;
        }
        any = true;
        // Schemes written without "://", matched only at the start so that the same letters inside
        // a name do not count.
        static const QStringList schemes = {QStringLiteral("data:"), QStringLiteral("blob:"), QStringLiteral("mailto:"),
                                            QStringLiteral("about:"), QStringLiteral("javascript:")};
        if (text.contains(QStringLiteral("://"))
            || std::any_of(schemes.cbegin(), schemes.cend(),
                           [&text](const QString& s) { return text.startsWith(s); })) {
            return AirDropOrigin::other;
        }
    }
    return any ? AirDropOrigin::airDrop : AirDropOrigin::unknown;
}

} // namespace

AirDropOrigin classifyAirDropOrigin(const QString& path, const FileOriginAttributes& attributes)
{
    if (const std::optional<QByteArray> quarantine = attributes.extendedAttribute(path, kQuarantineAttribute)) {
        if (const std::optional<AirDropOrigin> answer = fromQuarantine(*quarantine)) {
            return *answer;
        }
    }
    if (const std::optional<QVariantMap> properties = attributes.quarantineProperties(path)) {
        if (const std::optional<AirDropOrigin> answer = fromProperties(*properties)) {
            return *answer;
        }
    }
    // This source cannot pass the question on, so its unknown is the final answer of this call.
    return fromWhereFroms(attributes.extendedAttribute(path, kWhereFromsAttribute));
}

bool isAirDropPartialExtension(const QString& extension)
{
    static const QSet<QString> partial = {QStringLiteral("download"), QStringLiteral("part"),
                                          QStringLiteral("crdownload"), QStringLiteral("tmp"),
                                          QStringLiteral("partial")};
    return partial.contains(extension.toLower());
}

bool isAirDropImageExtension(const QString& extension)
{
    static const QSet<QString> images = {QStringLiteral("png"),  QStringLiteral("jpg"),  QStringLiteral("jpeg"),
                                         QStringLiteral("heic"), QStringLiteral("heif"), QStringLiteral("webp"),
                                         QStringLiteral("gif"),  QStringLiteral("tif"),  QStringLiteral("tiff"),
                                         QStringLiteral("bmp"),  QStringLiteral("avif"), QStringLiteral("dng")};
    const QString lower = extension.toLower();
    // Without this an empty extension would go to the type table as the name "x.".
    if (lower.isEmpty() || isAirDropPartialExtension(lower)) {
        return false;
    }
    if (images.contains(lower)) {
        return true;
    }
    // Another image type the desktop's type table knows by this extension.
    const QList<QMimeType> types = QMimeDatabase().mimeTypesForFileName(QStringLiteral("x.") + lower);
    // The name is made up, so only the extension is judged, not the file's content; one image type
    // among several matches is enough.
    return std::any_of(types.cbegin(), types.cend(),
                       [](const QMimeType& type) { return type.name().startsWith(QStringLiteral("image/")); });
}

} // namespace vq::shelf
