/*
 * Loads the test fonts from fixed system paths and paints lines of text into an image. The boxes
 * reported for each line come from the same font metrics and baseline as the drawing, so a test
 * can compare them with what a recogniser finds.
 */
#include "TextFixtureSupport.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>

namespace {

// A font that cannot be loaded has no families and gives an empty name.
QString familyFrom(const QString& path)
{
    const int id = QFontDatabase::addApplicationFont(path);
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    return families.isEmpty() ? QString() : families.first();
}

} // namespace

QFont latinFont(int pixelSize)
{
    static const QString family = familyFrom(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    QFont font(family);
    font.setPixelSize(pixelSize);
    return font;
}

QFont cjkFont(int pixelSize)
{
    static const QString family = familyFrom(QStringLiteral("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"));
    QFont font(family);
    font.setPixelSize(pixelSize);
    return font;
}

QImage renderTextLines(QSize size, const QList<QString>& lines, const QList<QString>& parts, const QList<QFont>& fonts,
                       int top, int spacing, QList<RenderedLine>* rendered)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // The last font serves all further lines, so one font is enough for a whole page; the list
        // must not be empty.
        const QFont& font = fonts[std::min(i, fonts.size() - 1)];
        painter.setFont(font);
        const QFontMetrics metrics(font);
        // Text is drawn from its baseline, so the ascent is added: with top 20 and spacing 48, the
        // second line's is at 68 plus the ascent.
        const int baseline = top + int(i) * spacing + metrics.ascent();
        painter.drawText(QPoint(40, baseline), lines[i]);
        if (rendered) {
            RenderedLine line;
            line.text = lines[i];
            line.box = metrics.boundingRect(lines[i]).translated(40, baseline);
            const QString part = i < parts.size() ? parts[i] : QString();
            if (!part.isEmpty()) {
                const int start = int(lines[i].indexOf(part));
                // The part starts where the text before it ends.
                const int x = 40 + metrics.horizontalAdvance(lines[i].left(start));
                line.partBox = metrics.boundingRect(part).translated(x, baseline);
            }
            rendered->append(line);
        }
    }
    return image;
}
