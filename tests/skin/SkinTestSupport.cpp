/*
 * Gives the skin tests a fixed font, images to paint on and ways to judge the pixels. Tests paint
 * onto a blankImage, then read it back through inkBounds, which looks at alpha alone, or near,
 * which compares colours. The gallery helpers build a backdrop page and write it to disk.
 */
#include "SkinTestSupport.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace vq::test {

void pinInterfaceFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    // Sets the default for the whole application, so it stays in force after the calling test
    // ends.
    QGuiApplication::setFont(font);
}

QImage blankImage(QSize size, QColor fill)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(fill);
    return image;
}

QImage renderOver(QWidget& widget, QColor backdrop)
{
    QImage image = blankImage(widget.size(), backdrop);
    // DrawChildren without DrawWindowBackground keeps the widget's own background from covering
    // the backdrop.
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

QRect inkBounds(const QImage& image, int threshold)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > threshold) {
                // Uniting with a null rect yields the other rect, so the first inked pixel starts
                // the bounds.
                bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    return bounds;
}

QImage galleryCanvas(QSize points, bool dark, double scale)
{
    QImage image(points * scale, QImage::Format_ARGB32_Premultiplied);
    // From here painters work in points: 100 x 50 points at scale 2 fill 200 x 100 pixels.
    image.setDevicePixelRatio(scale);
    QPainter painter(&image);
    QLinearGradient backdrop(0, 0, points.width(), points.height());
    backdrop.setColorAt(0, dark ? QColor(0x2C, 0x33, 0x44) : QColor(0xE9, 0xEC, 0xF2));
    backdrop.setColorAt(1, dark ? QColor(0x4A, 0x3A, 0x52) : QColor(0xC9, 0xD3, 0xE2));
    painter.fillRect(QRectF(QPointF(), points), backdrop);
    return image;
}

bool saveGalleryImage(const QImage& image, const QString& folder, const QString& name)
{
    const QString path = QDir(folder).filePath(name);
    if (!image.save(path)) {
        std::fprintf(stderr, "gallery: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

bool near(QColor a, QColor b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

} // namespace vq::test
