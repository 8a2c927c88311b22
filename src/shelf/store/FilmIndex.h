#pragma once

#include "shelf/store/FilmRecord.h"

#include <QByteArray>
#include <QList>

#include <stdexcept>

namespace vq::shelf {

// "index.json": a compact JSON array of records, newest first. Keys follow the field order of
// FilmRecord; absent fields are left out, never written as null.
QByteArray encodeFilmIndex(const QList<FilmRecord>& records);

// Thrown when the bytes are no valid index; one bad element fails the whole array.
class FilmIndexError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads an index: unknown keys are ignored, null optional keys are absent, UUIDs are accepted
// in either case, integer fields refuse fractions and strings.
QList<FilmRecord> decodeFilmIndex(const QByteArray& bytes);

} // namespace vq::shelf
