// Helper of ocr-vs-tesseract.sh.
//   editor_ocr_screenshot make <out.png>                    writes a 1920x1080 screenshot of text
//   editor_ocr_screenshot recognize <in.png> <runs> <out>   recognises it in process (the program's
//       engines stay loaded between runs, as in the running program), prints the first (cold) and
//       the median warm time, and writes the line boxes as "left top width height text" to <out>
#include "foundation/Png.h"
#include "platform/TesseractTextRecognizer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFontDatabase>
#include <QPainter>

#include <algorithm>
#include <cstdio>

namespace {

QString family(const QString& path)
{
    const QStringList families = QFontDatabase::applicationFontFamilies(QFontDatabase::addApplicationFont(path));
    return families.value(0);
}

QImage screenshot()
{
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(250, 250, 252));
    QPainter painter(&image);
    QFont latin(family(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")));
    latin.setPixelSize(20);
    QFont cjk(family(QStringLiteral("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc")));
    cjk.setPixelSize(20);
    painter.fillRect(0, 0, 1920, 48, QColor(228, 230, 236));
    painter.setPen(QColor(30, 30, 34));
    painter.setFont(latin);
    painter.drawText(24, 32, QStringLiteral("Inbox - Order 31415 - Settings"));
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
        QStringLiteral("会议室 305 房间，下午 3 点开始"),
        QStringLiteral("联系电话 13912345678"),
        QStringLiteral("订单编号 20240517001"),
        QStringLiteral("合计金额 8,888.00 元"),
        QStringLiteral("请于 5 月 20 日前回复"),
        QStringLiteral("地址：北京市海淀区 88 号"),
    };
    for (int block = 0; block < 3; ++block) {
        const int top = 110 + block * 320;
        painter.setFont(latin);
        for (int i = 0; i < left.size(); ++i) {
            painter.drawText(60, top + i * 34, left[(i + block) % left.size()]);
        }
        painter.setFont(cjk);
        for (int i = 0; i < right.size(); ++i) {
            painter.drawText(1040, top + i * 40, right[(i + block) % right.size()]);
        }
    }
    return image;
}

int make(const QString& path)
{
    QFile file(path);
    const QByteArray png = vq::pngData(screenshot());
    return file.open(QIODevice::WriteOnly) && file.write(png) == png.size() ? 0 : 1;
}

int recognize(const QString& path, int runs, const QString& out)
{
    const QImage image(path);
    if (image.isNull()) {
        return 1;
    }
    const QStringList languages{QStringLiteral("zh-Hans"), QStringLiteral("zh-Hant"), QStringLiteral("en-US")};
    vq::platform::TesseractTextRecognizer recognizer;
    QList<vq::platform::RecognizedTextLine> lines;
    QList<double> times;
    for (int run = 0; run <= runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        lines = recognizer.recognize(image, languages, {});
        times.append(timer.nsecsElapsed() / 1e6);
    }
    const double cold = times.takeFirst();
    std::sort(times.begin(), times.end());
    std::printf("in-process: first run (engines loading) %.0f ms, median of %d warm runs %.0f ms\n", cold, runs,
                times.isEmpty() ? cold : times[times.size() / 2]);
    QFile file(out);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        return 1;
    }
    for (const auto& line : lines) {
        file.write(QStringLiteral("%1 %2 %3 %4 %5\n")
                       .arg(line.box.left())
                       .arg(line.box.top())
                       .arg(line.box.width())
                       .arg(line.box.height())
                       .arg(line.text)
                       .toUtf8());
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QLatin1String("make")) {
        return make(args[2]);
    }
    if (args.size() == 5 && args[1] == QLatin1String("recognize")) {
        return recognize(args[2], args[3].toInt(), args[4]);
    }
    std::fprintf(stderr, "usage: editor_ocr_screenshot make <out.png> | recognize <in.png> <runs> <out>\n");
    return 2;
}
