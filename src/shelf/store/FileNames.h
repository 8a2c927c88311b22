#pragma once

#include <QString>
#include <QUuid>

#include <optional>

namespace vq::shelf {

// The canonical text of a UUID as the store writes it: 36 characters, upper case, no braces.
QString uuidText(const QUuid& id);

// Parses exactly the 36-character 8-4-4-4-12 form, in upper or lower case; braces, other
// lengths and the nil-free variants that QUuid also accepts are refused.
std::optional<QUuid> parseUuidText(QStringView text);

// A file name split as path extensions are: the extension is what follows the last dot, unless
// that dot begins the name ("notes" and ".hidden" have none).
struct NameParts {
    QString stem;
    QString extension; // empty when there is none
};
NameParts splitFileName(const QString& name);

} // namespace vq::shelf
