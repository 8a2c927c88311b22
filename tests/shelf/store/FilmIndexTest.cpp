/*
 * Pins down the JSON form of the film index in both directions. Records are encoded and compared
 * by key order, by exact text and after a round trip; hand-written JSON then shows what the
 * decoder tolerates and what it refuses. Reading is lenient about key order, unknown keys and
 * nulls, but strict about types, and a bad element costs the whole array.
 */
#include "shelf/store/FilmIndex.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace vq::shelf {
namespace {

using Json = nlohmann::ordered_json;

FilmRecord fullRecord()
{
    // Sets each of the fifteen fields the key test expects, since an unset optional one would be
    // left out of the JSON. A new field belongs both here and in that list.
    FilmRecord record;
    record.id = QUuid::fromString(QStringLiteral("0a1b2c3d-4e5f-4061-8273-9a8b7c6d5e4f"));
    record.created = 787'654'321.123'456'7;
    record.width = 2880;
    record.height = 1800;
    record.revision = 2;
    record.savedRevision = 1;
    // Non-ASCII text, and the quotes in the file name below, have to survive UTF-8 and JSON
    // escaping.
    record.savedFilePath = QStringLiteral("/home/u/Pictures/截图 1.png");
    record.compared = true;
    record.mediaKind = QStringLiteral("file");
    record.duration = 12.5;
    record.imported = true;
    record.originalFileName = QStringLiteral("a \"quoted\" name.pdf");
    record.payloadExtension = QStringLiteral("pdf");
    record.externalSourcePath = QStringLiteral("/tmp/a.pdf");
    // Larger than 32 bits can hold, so a narrowing conversion on the way would show.
    record.fileSizeBytes = 5'000'000'000;
    return record;
}

std::vector<std::string> keysOf(const QByteArray& index, size_t element = 0)
{
    std::vector<std::string> keys;
    // Parsed as ordered_json, which keeps the keys as they stand in the text; plain nlohmann::json
    // would sort them and hide a wrong order.
    const Json array = Json::parse(index.toStdString());
    for (const auto& item : array.at(element).items()) {
        keys.push_back(item.key());
    }
    return keys;
}

TEST(FilmIndex, WritesKeysInFieldOrderAndLeavesAbsentFieldsOut)
{
    const std::vector<std::string> all = {"id",
                                          "created",
                                          "width",
                                          "height",
                                          "revision",
                                          "savedRevision",
                                          "savedFilePath",
                                          "compared",
                                          "mediaKind",
                                          "duration",
                                          "imported",
                                          "originalFileName",
                                          "payloadExtension",
                                          "externalSourcePath",
                                          "fileSizeBytes"};
    EXPECT_EQ(keysOf(encodeFilmIndex({fullRecord()})), all);

    FilmRecord bare;
    bare.id = fullRecord().id;
    bare.created = 1.5;
    bare.width = 3;
    bare.height = 4;
    const QByteArray index = encodeFilmIndex({bare});
    // The exact text also fixes the compact form without spaces and the upper-case id. Only the
    // four required fields appear.
    EXPECT_EQ(index, R"([{"id":"0A1B2C3D-4E5F-4061-8273-9A8B7C6D5E4F","created":1.5,"width":3,"height":4}])");
}

TEST(FilmIndex, RoundTripsEveryFieldAtFullPrecision)
{
    FilmRecord second = fullRecord();
    second.id = QUuid::createUuid();
    // The sum is 0.30000000000000004 and needs 17 significant digits to come back as the same
    // double.
    second.created = 0.1 + 0.2; // not representable in few digits
    const QList<FilmRecord> records = {fullRecord(), second};
    const QList<FilmRecord> decoded = decodeFilmIndex(encodeFilmIndex(records));
    EXPECT_EQ(decoded, records);
    // EXPECT_EQ compares doubles exactly, with no tolerance.
    EXPECT_EQ(decoded[1].created, 0.1 + 0.2);
}

TEST(FilmIndex, ReadsWhatOtherWritersMayProduce)
{
    // Keys may come in any order, null counts as absent, the unknown somethingNew is skipped, and
    // 3.0 is taken as the integer 3. Zero sizes and a negative created are valid.
    const QByteArray index = R"([
        {"created": 5, "height": 2, "width": 1, "id": "0a1b2c3d-4e5f-4061-8273-9a8b7c6d5e4f",
         "revision": null, "compared": null, "somethingNew": [1, 2], "savedRevision": 3.0},
        {"id": "0A1B2C3D-4E5F-4061-8273-9A8B7C6D5E40", "created": -12.25, "width": 0, "height": 0}
    ])";
    const QList<FilmRecord> records = decodeFilmIndex(index);
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].id, fullRecord().id) << "lower-case UUID text";
    EXPECT_EQ(records[0].created, 5.0);
    EXPECT_FALSE(records[0].revision.has_value());
    EXPECT_FALSE(records[0].compared.has_value());
    EXPECT_EQ(records[0].savedRevision, 3);
    EXPECT_EQ(records[1].created, -12.25);
    EXPECT_TRUE(decodeFilmIndex("[]").isEmpty());
}

TEST(FilmIndex, OneBadElementFailsTheWholeArray)
{
    const char* good = R"({"id":"0A1B2C3D-4E5F-4061-8273-9A8B7C6D5E4F","created":1,"width":1,"height":1})";
    // In order: height missing, a number as text, a fraction for an integer, text for a time, a
    // braced id, no UUID at all, a number for a bool, a number for a string, 2^64 - 1, which is
    // beyond a signed 64-bit integer, and an element that is no object.
    const char* bad[] = {
        R"({"id":"0A1B2C3D-4E5F-4061-8273-9A8B7C6D5E4F","created":1,"width":1})",
        R"({"id":"0A1B2C3D-4E5F-4061-8273-9A8B7C6D5E4F","created":1,"width":"1","height":1})",
        R"({"id":"0A1B2C3D-4E5F-4061-8273-9A8B7C6D5E4F","created":1,"width":1.5,"height":1})",
        R"({"id":"0A1B2C3D-4E5F-4061-8273-9A8B7C6D5E4F","created":"now","width":1,"height":1})",
        R"({"id":"{0A1B2C3D-4E5F-4061-8273-9A8B7C6D5E4F}","created":1,"width":1,"height":1})",
        R"({"id":"not-a-uuid","created":1,"width":1,"height":1})",
        R"({"id":"0A1B2C3D-4E5F-4061-8273-9A8B7C6D5E4F","created":1,"width":1,"height":1,"compared":1})",
        R"({"id":"0A1B2C3D-4E5F-4061-8273-9A8B7C6D5E4F","created":1,"width":1,"height":1,"mediaKind":7})",
        R"({"id":"0A1B2C3D-4E5F-4061-8273-9A8B7C6D5E4F","created":1,"width":1,"height":1,"fileSizeBytes":18446744073709551615})",
        R"("just a string")",
    };
    for (const char* element : bad) {
        // The valid element comes first, so the throw shows that records already read are not
        // handed back as a partial list.
        const QByteArray index = QByteArray("[") + good + "," + element + "]";
        EXPECT_THROW(decodeFilmIndex(index), FilmIndexError) << element;
    }
    EXPECT_THROW(decodeFilmIndex("{}"), FilmIndexError);
    EXPECT_THROW(decodeFilmIndex("[{"), FilmIndexError);
    // Empty input is an error, unlike "[]", which is a valid index without records.
    EXPECT_THROW(decodeFilmIndex(""), FilmIndexError);
}

} // namespace
} // namespace vq::shelf
