#include "ShelfPictures.h"

#include <QPainter>

namespace vq::shelf::test {

QImage fakeScreenshot(int width, int height, int hue)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient desk(0, 0, width, height);
    desk.setColorAt(0, QColor::fromHsv(hue, 90, 235));
    // Wraps round the colour circle, as fromHsv() takes hues only up to 359: a hue of 350 gives
    // 30.
    desk.setColorAt(1, QColor::fromHsv((hue + 40) % 360, 140, 170));
    p.fillRect(image.rect(), desk);
    const QRectF window(width * 0.08, height * 0.1, width * 0.84, height * 0.8);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 250, 252));
    p.drawRoundedRect(window, width * 0.02, width * 0.02);
    p.setBrush(QColor(232, 234, 240));
    // Starts one corner radius below the window's top, so its square corners stay inside the
    // rounded outline.
    p.drawRect(QRectF(window.left(), window.top() + width * 0.02, window.width(), height * 0.07));
    p.setBrush(QColor::fromHsv(hue, 160, 220));
    p.drawRoundedRect(QRectF(window.left() + window.width() * 0.06, window.top() + window.height() * 0.25,
                             window.width() * 0.4, window.height() * 0.5),
                      6, 6);
    p.setBrush(QColor(200, 204, 214));
    for (int i = 0; i < 4; ++i) {
        p.drawRect(QRectF(window.left() + window.width() * 0.52, window.top() + window.height() * (0.28 + 0.12 * i),
                          window.width() * (0.38 - 0.05 * i), window.height() * 0.05));
    }
    return image;
}

FilmRecord filmRecord(qint64 width, qint64 height, std::optional<QString> kind)
{
    FilmRecord record;
    // A fresh id each time keeps two records of the same size apart.
    record.id = QUuid::createUuid();
    record.width = width;
    record.height = height;
    record.mediaKind = std::move(kind);
    return record;
}

} // namespace vq::shelf::test
