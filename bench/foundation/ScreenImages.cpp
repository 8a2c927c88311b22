/*
 * Produces repeatable test pictures of any requested size in three ways: drawing with QPainter,
 * computing each pixel, and running an external command. The first two take their variation from a
 * small generator with a fixed seed, created anew in each call, so pictures do not depend on which
 * were made before. Within one picture, however, the draws form a single sequence: adding,
 * removing or reordering one changes everything drawn after it, and results are then no longer
 * comparable with earlier runs. A lookup by name picks among the three and passes on a null image
 * when there is no picture.
 */
#include "ScreenImages.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>

#include <cmath>

namespace vq::bench {

namespace {

// A small linear congruential generator: the same numbers on every machine.
struct Lcg {
    quint32 state;
    // Relies on unsigned arithmetic wrapping at 2^32, which serves as the generator's modulus.
    quint32 next() { return state = state * 1664525u + 1013904223u; }
    // Gives 0 to n - 1; n must be positive, as zero would divide by zero. The shift drops the
    // lowest eight bits, which repeat after short periods in a generator with a power-of-two
    // modulus.
    int below(int n) { return int((next() >> 8) % quint32(n)); }
};

const char* const kWords[] = {"capture",  "window", "shelf",  "preview", "export", "settings", "display",
                              "The",      "quick",  "layout", "of",      "every",  "panel",    "is",
                              "measured", "in",     "points", "12:45",   "PNG",    "1920",     "×",
                              "1080",     "file",   "saved",  "to",      "disk"};

// Takes one draw per word and leaves a space after the last one. The words are decoded as UTF-8
// because the list holds a multiplication sign.
QString sentence(Lcg& rng, int words)
{
    QString text;
    for (int i = 0; i < words; ++i) {
        text += QString::fromUtf8(kWords[rng.below(int(std::size(kWords)))]) + QLatin1Char(' ');
    }
    return text;
}

} // namespace

QImage interfaceScreen(int width, int height)
{
    // Lengths below are given for a width of 1920; at 3840 the factor is 2 and the 14-pixel font
    // becomes 28. Height is not scaled but decides how many rows fit.
    const qreal s = width / 1920.0; // the same layout at every resolution, scaled
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(236, 236, 240));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    Lcg rng{42};

    QLinearGradient bar(0, 0, 0, 60 * s);
    bar.setColorAt(0, QColor(250, 250, 252));
    bar.setColorAt(1, QColor(214, 216, 222));
    p.fillRect(QRectF(0, 0, width, 60 * s), bar);
    p.fillRect(QRectF(0, 60 * s, 300 * s, height), QColor(40, 44, 52));
    p.setPen(QColor(180, 182, 190));
    p.drawLine(QPointF(0, 60 * s), QPointF(width, 60 * s));

    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(int(14 * s));
    p.setFont(font);
    for (int i = 0; i < 12; ++i) { // toolbar icons and labels
        const QRectF icon(20 * s + i * 130 * s, 12 * s, 36 * s, 36 * s);
        p.setBrush(QColor::fromHsv(i * 30, 160, 220));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(icon, 8 * s, 8 * s);
        p.setPen(QColor(30, 30, 30));
        p.drawText(icon.topRight() + QPointF(6 * s, 24 * s), QString::fromUtf8(kWords[i]));
    }
    // At 1920x1080, 38 rows of 28 pixels would fit; taking off three leaves 35, with the last
    // baseline at 1041.
    for (int i = 0; i < int(height / (28 * s)) - 3; ++i) { // sidebar entries
        p.setPen(i == 3 ? QColor(255, 255, 255) : QColor(190, 194, 204));
        // The highlight is filled before the text, which it would otherwise cover.
        if (i == 3) {
            p.fillRect(QRectF(8 * s, 70 * s + i * 28 * s, 284 * s, 26 * s), QColor(10, 132, 255));
        }
        p.drawText(QPointF(24 * s, 89 * s + i * 28 * s), sentence(rng, 2));
    }
    // Two document panes with lines of text, a table with rules and a chart with gradients.
    const QRectF doc(330 * s, 90 * s, 900 * s, height - 120 * s);
    p.fillRect(doc, Qt::white);
    p.setBrush(Qt::NoBrush);
    p.setPen(QColor(200, 200, 206));
    p.drawRect(doc);
    p.setPen(QColor(20, 20, 24));
    for (qreal y = doc.top() + 30 * s; y < doc.bottom() - 10 * s; y += 20 * s) {
        p.drawText(QPointF(doc.left() + 24 * s, y), sentence(rng, 8 + rng.below(6)));
    }
    const QRectF side(1260 * s, 90 * s, 630 * s, 420 * s);
    p.fillRect(side, Qt::white);
    for (int r = 0; r < 14; ++r) {
        const qreal y = side.top() + r * 30 * s;
        p.setPen(QColor(225, 225, 230));
        p.drawLine(QPointF(side.left(), y), QPointF(side.right(), y));
        p.setPen(QColor(60, 60, 70));
        for (int c = 0; c < 4; ++c) {
            p.drawText(QPointF(side.left() + 10 * s + c * 155 * s, y + 21 * s), sentence(rng, 1));
        }
    }
    // The remaining height must come to at least one pixel, because it is the bound for the random
    // draws below. At 1920 wide, the picture therefore has to be taller than 570.
    const QRectF chart(1260 * s, 540 * s, 630 * s, height - 570 * s);
    QLinearGradient sky(chart.topLeft(), chart.bottomRight());
    sky.setColorAt(0, QColor(10, 132, 255));
    sky.setColorAt(1, QColor(191, 90, 242));
    p.fillRect(chart, sky);
    p.setPen(QPen(Qt::white, 3 * s));
    QPointF last = chart.bottomLeft();
    for (int i = 1; i <= 20; ++i) {
        // Twenty equal steps, 31.5 pixels each at 1920 wide. The draw is subtracted from the
        // bottom because y grows downwards.
        const QPointF next(chart.left() + i * chart.width() / 20, chart.bottom() - rng.below(int(chart.height())));
        p.drawLine(last, next);
        last = next;
    }
    return image;
}

QImage photoScreen(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    Lcg rng{7};
    struct Blob {
        double x, y, radius, r, g, b;
    };
    Blob blobs[12];
    for (Blob& blob : blobs) {
        // Values inside braces are evaluated left to right, so each draw goes to a fixed field.
        // The radius is 5% to 21.5% of the width, about 96 to 413 pixels at 1920.
        blob = {double(rng.below(width)), double(rng.below(height)), width * (0.05 + rng.below(100) / 600.0),
                double(rng.below(200)),   double(rng.below(200)),    double(rng.below(200))};
    }
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        const double v = double(y) / height;
        for (int x = 0; x < width; ++x) {
            const double u = double(x) / width;
            double r = 90 + 100 * v + 30 * std::sin(u * 6.0);
            double g = 120 + 60 * u * v + 25 * std::cos(v * 9.0 + u * 3.0);
            double b = 200 - 120 * v + 20 * std::sin((u + v) * 5.0);
            for (const Blob& blob : blobs) {
                const double dx = x - blob.x, dy = y - blob.y;
                // A Gaussian weight: 1 at the centre and about 0.61 one radius away, so the blob's
                // colour takes over by 80% and 49% there. Each blob mixes into the result of those
                // before it, which makes their order matter.
                const double w = std::exp(-(dx * dx + dy * dy) / (2 * blob.radius * blob.radius));
                r += (blob.r - r) * w * 0.8;
                g += (blob.g - g) * w * 0.8;
                b += (blob.b - b) * w * 0.8;
            }
            // The top four bits give 0 to 15, hence -8 to 7. One draw serves all three channels,
            // with blue getting half.
            const int n = int(rng.next() >> 28) - 8; // noise of +-8 levels, like a camera's
            // Without the clamp a dark channel pushed below zero would wrap, since qRgb keeps only
            // the low eight bits: -3 would become 253.
            row[x] = qRgb(qBound(0, int(r) + n, 255), qBound(0, int(g) + n, 255), qBound(0, int(b) + (n >> 1), 255));
        }
    }
    return image;
}

QImage busyScreen(int width, int height)
{
    QProcess convert;
    convert.start(QStringLiteral("convert"),
                  {QStringLiteral("-size"), QStringLiteral("%1x%2").arg(width).arg(height), QStringLiteral("-seed"),
                   QStringLiteral("7"), QStringLiteral("plasma:fractal"), QStringLiteral("-depth"), QStringLiteral("8"),
                   QStringLiteral("png:-")});
    // Waits up to two minutes. The wait also returns false when the program cannot be started, so
    // a missing command ends here as a null image.
    if (!convert.waitForFinished(120000) || convert.exitCode() != 0) {
        return {};
    }
    return QImage::fromData(convert.readAllStandardOutput(), "png").convertToFormat(QImage::Format_RGB32);
}

// A null result can mean an unknown name or a busy picture that could not be made; the caller
// cannot tell which.
QImage screenByName(const QString& name, int width, int height)
{
    if (name == QLatin1String("busy")) {
        return busyScreen(width, height);
    }
    if (name == QLatin1String("page") || name == QLatin1String("interface")) {
        return interfaceScreen(width, height);
    }
    if (name == QLatin1String("photo")) {
        return photoScreen(width, height);
    }
    return {};
}

} // namespace vq::bench
