/*
 * Gives annotation tests a repeatable starting state and ready-made notes.
 */
#include "AnnotationsTestSupport.h"

#include "SkinTestSupport.h"
#include "annotations/NoteTextLayout.h"

namespace vq::test {

void AnnotationsTest::SetUp()
{
    pinInterfaceFont();
    annotations::NoteTextLayout::clearCache();
}

annotations::NoteAnnotation makeNote(const QString& text, QPointF origin, double fontSize, std::optional<QPointF> tip)
{
    annotations::NoteAnnotation note;
    // A new id on each call keeps notes with the same text and place distinct.
    note.id = QUuid::createUuid();
    note.text = text;
    note.origin = origin;
    note.fontSize = fontSize;
    note.leaderColor = QColor(10, 132, 255);
    note.textColor = Qt::white;
    note.tip = tip;
    return note;
}

} // namespace vq::test
