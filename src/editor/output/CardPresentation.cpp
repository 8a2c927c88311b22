#include "editor/output/CardPresentation.h"

#include "foundation/RGBABitmap.h"
#include "skin/RoundedRectPath.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace vq::editor {

namespace {

constexpr double kPlateRadius = 20;
constexpr double kShadowBlur = 18;
constexpr double kShadowDrop = 4; // downwards
constexpr double kShadowAlpha = 0.25;

// A soft shadow of path: the shape filled black and blurred by stacked translucent outlines,
// cheaper than a true blur and close enough at this radius.
void paintShadow(QPainter& painter, const QPainterPath& path)
{
    painter.save();
    painter.translate(0, kShadowDrop);
    painter.setPen(Qt::NoPen);
    const int steps = int(std::ceil(kShadowBlur / 2));
    for (int i = steps; i >= 1; --i) {
        const double spread = kShadowBlur * double(i) / steps / 2;
        // Outer rings are fainter: together they make a gaussian-like fall-off.
        const double weight = kShadowAlpha / steps * 1.6 * (1.0 - double(i - 1) / steps);
        QPainterPathStroker stroker;
        stroker.setWidth(spread * 2);
        stroker.setJoinStyle(Qt::RoundJoin);
        const QPainterPath ring = stroker.createStroke(path).united(path);
        painter.setBrush(QColor::fromRgbF(0, 0, 0, float(weight)));
        painter.drawPath(ring);
    }
    painter.restore();
}

} // namespace

QImage renderCardPresentation(const QImage& image, bool dark)
{
    QImage card = foundation::makeRGBABitmapContext(image.width() + 2 * kCardMargin, image.height() + 2 * kCardMargin);
    QPainter painter(&card);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(card.rect(),
                     dark ? QColor::fromRgbF(0.105f, 0.105f, 0.105f) : QColor::fromRgbF(0.965f, 0.953f, 0.929f));
    const QRectF plate(kCardMargin, kCardMargin, image.width(), image.height());
    const QPainterPath path = skin::continuousRoundedRectPath(plate, kPlateRadius);
    paintShadow(painter, path);
    painter.fillPath(path, Qt::white);
    painter.save();
    painter.setClipPath(path);
    painter.drawImage(plate, image);
    painter.restore();
    painter.end();
    return card;
}

} // namespace vq::editor
