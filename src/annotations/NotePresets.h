#pragma once

#include <QColor>
#include <QList>
#include <QString>

namespace vq::annotations {

// A size preset: its name (the key of its interface text) and the factor on the base size.
struct NoteFontSizePreset {
    QString name;
    double scale;
    QString title() const; // the name in the user's language
};

// A text-colour preset: its name (a key), its "#RRGGBB" text and the opaque sRGB colour.
struct NoteTextColorPreset {
    QString name;
    QString hex;
    QColor colour;
    QString title() const;
};

// Menu order: "极小" 0.45 ... "超大" 2.2.
const QList<NoteFontSizePreset>& noteFontSizePresets();
// Menu order: "纯白" first (the default), "炭黑" last.
const QList<NoteTextColorPreset>& noteTextColorPresets();

// The title of the first preset with the colour's "#RRGGBB", else that text.
QString noteTextColorName(const QColor& colour);

// The preset after the one with the colour's "#RRGGBB", wrapping after the last; the first
// preset for a colour that is none of them.
QColor nextNoteTextColor(const QColor& current);

} // namespace vq::annotations
