#include "AnnotationsTestSupport.h"

#include "SkinTestSupport.h"
#include "annotations/NoteTextLayout.h"

#include <QDir>

namespace vq::test {

void AnnotationsTest::SetUp()
{
    pinInterfaceFont();
    NoteTextLayout::clearCache();
}

NoteAnnotation makeNote(const QString& text, QPointF origin, double fontSize, std::optional<QPointF> tip)
{
    NoteAnnotation note;
    note.id = QUuid::createUuid();
    note.text = text;
    note.origin = origin;
    note.fontSize = fontSize;
    note.leaderColor = QColor(10, 132, 255);
    note.textColor = Qt::white;
    note.tip = tip;
    return note;
}

void keepRendered(const QImage& image, const QString& name)
{
    const QString asked = qEnvironmentVariable("VORQUELL_RENDER_DIR");
    const QString folder = asked.isEmpty() ? QDir::home().filePath(QStringLiteral("rendered")) : asked;
    QDir().mkpath(folder);
    EXPECT_TRUE(image.save(folder + QLatin1Char('/') + name)) << "cannot write " << name.toStdString();
}

} // namespace vq::test
