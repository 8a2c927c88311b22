/*
 * Converts film records to the bytes of the shelf's index and back. Encoding builds one JSON
 * object per record, in the order given. Decoding parses the whole text first, then passes each
 * element through small typed readers that check a value's type before fetching it, so wrong
 * content ends in fail and a FilmIndexError. FilmStore catches that error when opening, to set the
 * items aside or to pass over a left index, so a list returned from here must be complete.
 */
#include "shelf/store/FilmIndex.h"

#include "shelf/store/FileNames.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace vq::shelf {

using Json = nlohmann::ordered_json;

namespace {

std::string utf8(const QString& text)
{
    return text.toStdString();
}

template <class T>
void putOptional(Json& object, const char* key, const std::optional<T>& value)
{
    // Leaves before object[key] is touched, since that operator alone would already create the key
    // with a null value.
    if (!value) {
        return;
    }
    // The choice must be made at compile time: nlohmann has no conversion for QString, so the
    // plain assignment would not compile for it.
    if constexpr (std::is_same_v<T, QString>) {
        object[key] = utf8(*value);
    } else {
        object[key] = *value;
    }
}

// Being noreturn lets readInteger end in a call to it without a return value.
[[noreturn]] void fail(const std::string& what)
{
    throw FilmIndexError(what);
}

qint64 readInteger(const Json& value, const char* key)
{
    if (value.is_number_integer()) {
        // The parser stores non-negative integers as unsigned 64-bit values. 9223372036854775807
        // still fits qint64; 9223372036854775808 would turn negative in the conversion and is
        // refused here.
        if (value.is_number_unsigned()
            && value.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<qint64>::max())) {
            fail(std::string(key) + " is out of range");
        }
        return value.get<qint64>();
    }
    if (value.is_number_float()) {
        // A whole number written with a fraction part (3.0) is still an integer.
        const double number = value.get<double>();
        // The limits lie just inside the qint64 range, which ends near 9.223e18, because casting a
        // double beyond it is undefined. So 3.0 gives 3, while 3.5 and 1e19 fall through to the
        // failure below.
        if (std::isfinite(number) && std::trunc(number) == number && number >= -9.2e18 && number <= 9.2e18) {
            return static_cast<qint64>(number);
        }
    }
    fail(std::string(key) + " is not an integer");
}

// Integers count as numbers too: a duration written as 12 is read as 12.0.
double readNumber(const Json& value, const char* key)
{
    if (!value.is_number()) {
        fail(std::string(key) + " is not a number");
    }
    return value.get<double>();
}

bool readBool(const Json& value, const char* key)
{
    if (!value.is_boolean()) {
        fail(std::string(key) + " is not a boolean");
    }
    return value.get<bool>();
}

QString readString(const Json& value, const char* key)
{
    if (!value.is_string()) {
        fail(std::string(key) + " is not a string");
    }
    return QString::fromStdString(value.get<std::string>());
}

// Treats null like a missing key. The result refers into object, so it is valid only while object
// lives and stays unchanged.
const Json& required(const Json& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) {
        fail(std::string("missing ") + key);
    }
    return *found;
}

// Only a missing or null key gives nullopt. A value of the wrong type still throws through read,
// so a revision written as "2" in quotes fails the index instead of being dropped.
template <class T, class Reader>
std::optional<T> optional(const Json& object, const char* key, Reader read)
{
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) {
        return std::nullopt;
    }
    return read(*found, key);
}

// Values are checked for type, not for meaning: an unknown mediaKind passes and the record then
// counts as an image.
FilmRecord decodeRecord(const Json& object)
{
    if (!object.is_object()) {
        fail("an element is not an object");
    }
    FilmRecord record;
    const auto id = parseUuidText(readString(required(object, "id"), "id"));
    // The id is the stem of the record's file names, so an element without a usable one cannot be
    // matched to its files.
    if (!id) {
        fail("id is no UUID");
    }
    record.id = *id;
    record.created = readNumber(required(object, "created"), "created");
    record.width = readInteger(required(object, "width"), "width");
    record.height = readInteger(required(object, "height"), "height");
    record.revision = optional<qint64>(object, "revision", readInteger);
    record.savedRevision = optional<qint64>(object, "savedRevision", readInteger);
    record.savedFilePath = optional<QString>(object, "savedFilePath", readString);
    record.compared = optional<bool>(object, "compared", readBool);
    record.mediaKind = optional<QString>(object, "mediaKind", readString);
    record.duration = optional<double>(object, "duration", readNumber);
    record.imported = optional<bool>(object, "imported", readBool);
    record.originalFileName = optional<QString>(object, "originalFileName", readString);
    record.payloadExtension = optional<QString>(object, "payloadExtension", readString);
    record.externalSourcePath = optional<QString>(object, "externalSourcePath", readString);
    record.fileSizeBytes = optional<qint64>(object, "fileSizeBytes", readInteger);
    return record;
}

} // namespace

// Does not sort: callers pass the list in the order the index should have. An empty list gives
// "[]", which decodes to an empty list again.
QByteArray encodeFilmIndex(const QList<FilmRecord>& records)
{
    Json array = Json::array();
    for (const FilmRecord& record : records) {
        Json object = Json::object();
        object["id"] = utf8(record.idText());
        // A non-finite date would be written as null and make the whole index unreadable.
        object["created"] = std::isfinite(record.created) ? record.created : 0.0;
        object["width"] = record.width;
        object["height"] = record.height;
        putOptional(object, "revision", record.revision);
        putOptional(object, "savedRevision", record.savedRevision);
        putOptional(object, "savedFilePath", record.savedFilePath);
        putOptional(object, "compared", record.compared);
        putOptional(object, "mediaKind", record.mediaKind);
        // Unlike created, which decoding requires and which therefore gets 0.0 as a substitute,
        // duration is optional and can simply be omitted.
        if (record.duration && std::isfinite(*record.duration)) {
            object["duration"] = *record.duration; // a non-finite one is left out, never null
        }
        putOptional(object, "imported", record.imported);
        putOptional(object, "originalFileName", record.originalFileName);
        putOptional(object, "payloadExtension", record.payloadExtension);
        putOptional(object, "externalSourcePath", record.externalSourcePath);
        putOptional(object, "fileSizeBytes", record.fileSizeBytes);
        array.push_back(std::move(object));
    }
    // JSON has no NaN or infinity: nlohmann would write null, which reads back as absent.
    const std::string text = array.dump(-1, ' ', false, Json::error_handler_t::replace);
    // Copies the bytes, as text ends with this function. The replace handler above puts a
    // replacement character where a string holds invalid UTF-8, instead of throwing.
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// Keeps the order of the array and any repeated ids; FilmStore::open sorts the records and drops
// repeats afterwards. Empty input is a parse error, not an empty index.
QList<FilmRecord> decodeFilmIndex(const QByteArray& bytes)
{
    Json array;
    // Turns the library's parse exception into a FilmIndexError, so callers meet one type for bad
    // syntax and bad content alike.
    try {
        array = Json::parse(bytes.begin(), bytes.end());
    } catch (const Json::exception& error) {
        fail(error.what());
    }
    if (!array.is_array()) {
        fail("the index is not an array");
    }
    QList<FilmRecord> records;
    records.reserve(static_cast<qsizetype>(array.size()));
    for (const Json& element : array) {
        records.append(decodeRecord(element));
    }
    return records;
}

} // namespace vq::shelf
