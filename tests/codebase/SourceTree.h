#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vq::test {

// The project's source folder (where src/ and tests/ are).
QString projectSourceDir();

struct SourceFile {
    QString path; // relative to the project folder, e.g. "src/skin/Palette.cpp"
    QString text; // without comments; line breaks kept, so offsets map to the same lines
};

// Every .h and .cpp file below the folder (relative to the project folder), sorted by path.
QList<SourceFile> sourceFiles(const QString& folder);

// C++ text with its comments blanked out: string and character literals (raw ones included)
// stay as written, and every line break is kept.
QString withoutComments(const QString& text);

// The line (from 1) of an offset into text.
int lineAt(const QString& text, qsizetype offset);

// The value of adjacent C++ string literals starting at offset (after optional spaces), with
// their escapes decoded: "a" "b\n" gives "ab" and a line break. Prefixes u, u8, U, L and R raw
// literals are read too. Empty when no literal starts there; end receives the offset after it.
std::optional<QString> stringLiteralAt(const QString& text, qsizetype offset, qsizetype* end = nullptr);

// The text keys the code passes to localized("...") (through QStringLiteral, u"...",
// QString::fromUtf8 or a plain literal) or marks with textKey("..."), with where each is used.
struct TextKeyUse {
    QString key;
    QString where; // "src/unit/File.cpp:12"
    // The literal only starts the key: localized(QStringLiteral("a") + more). No table can hold
    // such a key; a placeholder can.
    bool builtAtRunTime = false;
};
QList<TextKeyUse> textKeysIn(const SourceFile& file);

} // namespace vq::test
