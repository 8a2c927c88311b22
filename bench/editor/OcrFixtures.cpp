/*
 * Paints known text into images and records every painted string with its box, which gives the
 * benchmarks a truth to hold recognised text against. Both page builders put their text on the
 * image through one helper that paints and records in the same step, so image and record cannot
 * drift apart. Text, positions and colours are fixed, so pages built again with the same fonts
 * carry the same lines. Fonts go through Qt's application font database, so a QGuiApplication or
 * QApplication must exist before either builder is called.
 */
#include "OcrFixtures.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>

namespace {

// A file that cannot be loaded gives id -1, an empty list and so an empty name; Qt then picks a
// font of its own and no error is raised. Of a collection (.ttc) only the first family is used.
QString family(const QString& path)
{
    const QStringList families = QFontDatabase::applicationFontFamilies(QFontDatabase::addApplicationFont(path));
    return families.value(0);
}

QFont font(const QString& path, int pixelSize, bool bold = false)
{
    QFont font(family(path));
    // Pixels rather than points keep the text the same size whatever the screen's resolution, in
    // step with the pixel distances between lines.
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

const QString kSans = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
const QString kSerif = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf");
const QString kMono = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
const QString kCjkSans = QStringLiteral("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc");
const QString kCjkSerif = QStringLiteral("/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc");

// Draws text with its baseline at y and notes the line, its box padded by a third of its height.
void drawLine(QPainter& painter, TextPage& page, const QFont& font, int x, int y, const QString& text,
              const QString& group)
{
    painter.setFont(font);
    painter.drawText(x, y, text);
    const QFontMetrics metrics(font);
    const int pad = metrics.height() / 3;
    const QRect ink(x, y - metrics.ascent(), metrics.horizontalAdvance(text), metrics.height());
    page.lines.append({text, ink.adjusted(-pad, -pad, pad, pad), group});
}

} // namespace

TextPage ocrScreenshot()
{
    // The scoring tests for this very name to keep these lines apart from the rendered ones, and
    // it is also the stem of the page's file names.
    TextPage page{QStringLiteral("screenshot"), QImage(1920, 1080, QImage::Format_ARGB32_Premultiplied), {}};
    page.image.fill(QColor(250, 250, 252));
    QPainter painter(&page.image);
    const QFont latin = font(kSans, 20);
    const QFont cjk = font(kCjkSans, 20);
    painter.fillRect(0, 0, 1920, 48, QColor(228, 230, 236));
    painter.setPen(QColor(30, 30, 34));
    drawLine(painter, page, latin, 24, 32, QStringLiteral("Inbox - Order 31415 - Settings"), QStringLiteral("English"));
    const QStringList left{
        QStringLiteral("Order 31415 shipped on 2024-05-17 at 09:42"),
        QStringLiteral("Contact: li.wei@example.com for questions"),
        QStringLiteral("Phone 138 1234 5678 (mobile)"),
        QStringLiteral("Card 4111 1111 1111 1111 expires 08/27"),
        QStringLiteral("Total 12,345.67 EUR, discount 15%"),
        QStringLiteral("Tracking number 9400 1000 0000 0000 0000 00"),
        QStringLiteral("Invoice 2024-0042 was paid in full"),
        QStringLiteral("api_key = 0123456789abcdefghijklmnop"),
    };
    const QStringList right{
        QStringLiteral("会议室 305 房间，下午 3 点开始"), QStringLiteral("联系电话 13912345678"),
        QStringLiteral("订单编号 20240517001"),           QStringLiteral("合计金额 8,888.00 元"),
        QStringLiteral("请于 5 月 20 日前回复"),          QStringLiteral("地址：北京市海淀区 88 号"),
    };
    for (int block = 0; block < 3; ++block) {
        // Blocks start at baselines 110, 430 and 750. The longer left column ends 7 x 34 = 238
        // lower, at 348 in the first block and 988 in the last, so blocks do not run into each
        // other and the last fits in 1080.
        const int top = 110 + block * 320;
        for (int i = 0; i < left.size(); ++i) {
            // Each block starts one string later and wraps round: block 1 begins with the contact
            // line and ends with the shipped order. The same text is thus read at several places.
            drawLine(painter, page, latin, 60, top + i * 34, left[(i + block) % left.size()],
                     QStringLiteral("English"));
        }
        for (int i = 0; i < right.size(); ++i) {
            drawLine(painter, page, cjk, 1040, top + i * 40, right[(i + block) % right.size()],
                     QStringLiteral("Chinese"));
        }
    }
    return page;
}

QList<TextPage> ocrLinePages()
{
    const QStringList english{
        QStringLiteral("Meeting moved to room 305 at 3 pm"),
        QStringLiteral("Contact: li.wei@example.com for questions"),
        QStringLiteral("Phone 138 1234 5678 (mobile)"),
        QStringLiteral("Total 12,345.67 EUR, discount 15%"),
        QStringLiteral("Build #4821 failed: missing file config.yaml"),
        QStringLiteral("The quick brown fox jumps over the lazy dog"),
    };
    const QStringList chinese{
        QStringLiteral("会议室 305 房间，下午 3 点开始"), QStringLiteral("联系电话 13912345678"),
        QStringLiteral("订单编号 20240517001"),           QStringLiteral("合计金额 8,888.00 元"),
        QStringLiteral("地址：北京市海淀区 88 号"),       QStringLiteral("请在本周五之前提交季度报告"),
    };
    const QStringList latinFonts{kSans, kSerif, kMono};
    const QStringList cjkFonts{kCjkSans, kCjkSerif};
    QList<TextPage> pages;
    for (const bool dark : {false, true}) {
        for (const int size : {14, 20, 28}) {
            const QString look = dark ? QStringLiteral("dark") : QStringLiteral("light");
            // Whole-number division: sizes 14, 20 and 28 give 31, 45 and 63 pixels from baseline
            // to baseline.
            const int spacing = size * 9 / 4;
            // The height follows from the number of strings, so adding one makes the page taller.
            // At size 20, 12 lines need 40 + 12 x 45 = 580 pixels; the first baseline is at 42 and
            // the last at 537.
            TextPage page{QStringLiteral("lines-%1-%2").arg(look).arg(size),
                          QImage(1200, 2 * size + spacing * int(english.size() + chinese.size()),
                                 QImage::Format_ARGB32_Premultiplied),
                          {}};
            page.image.fill(dark ? QColor(30, 31, 36) : QColor(250, 250, 252));
            QPainter painter(&page.image);
            painter.setPen(dark ? QColor(228, 230, 236) : QColor(30, 30, 34));
            int y = size + spacing / 2;
            for (int i = 0; i < english.size(); ++i, y += spacing) {
                // Fonts take turns by line, so six strings use each of the three fonts twice. The
                // group names look and size but not the font, so the scores of a group mix the
                // fonts.
                drawLine(painter, page, font(latinFonts[i % latinFonts.size()], size), 40, y, english[i],
                         QStringLiteral("English %1 %2 px").arg(look).arg(size));
            }
            // y runs on from the English loop, which leaves it at the next free baseline.
            for (int i = 0; i < chinese.size(); ++i, y += spacing) {
                drawLine(painter, page, font(cjkFonts[i % cjkFonts.size()], size), 40, y, chinese[i],
                         QStringLiteral("Chinese %1 %2 px").arg(look).arg(size));
            }
            pages.append(page);
        }
    }
    return pages;
}
