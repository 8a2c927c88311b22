#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace vq::editor {

// The eleven sensitive-text rules in their order (e-mail, mainland mobile numbers in one run
// and in groups, international numbers, five token formats by their issuers' prefixes, and
// labelled secrets), case-insensitive, compiled once. Any thread.
const QList<QRegularExpression>& sensitivePatterns();

// A run of decimal digits with separators inside it and an optional percent sign.
const QRegularExpression& digitRunPattern();

// Recognised text made comparable: full-width forms to half-width, dashes to "-", invisible
// joiners removed.
QString normalizeRecognizedText(const QString& text);
// The normalised text without any white space or line break.
QString compactRecognizedText(const QString& normalized);

// Whether a line holds sensitive text: a rule matches its normalised or its compact form.
bool isSensitiveLine(const QString& text);

// The recognition languages for the program's first preferred localisation ("zh-Hans" when none).
QStringList recognitionLanguages(const QString& localization);
QStringList recognitionLanguages();

} // namespace vq::editor
