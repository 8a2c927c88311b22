#include "skin/toolbar/HUDIcon.h"

#include "foundation/MemoryRelief.h"
#include "skin/HUDIconCache.h"
#include "skin/toolbar/CustomToolIcons.h"
#include "skin/toolbar/SymbolRegistry.h"
#include "skin/toolbar/ToolIdentifiers.h"

#include <QPainter>

#include <algorithm>

namespace vq::skin {

namespace {

constexpr double kIconPoints = 18;
// Icons are made once for every screen, so they are drawn at a scale that still looks sharp
// on a 3x display and smoothly scaled down elsewhere.
constexpr double kIconScale = 3;

QImage customIcon(const QString& identifier)
{
    QImage image(int(kIconPoints * kIconScale), int(kIconPoints * kIconScale), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(kIconScale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    drawCustomToolIcon(painter, identifier);
    return image;
}

} // namespace

std::optional<QImage> hudIcon(const QString& identifier)
{
    auto& cache = hudIconCache();
    if (const auto it = cache.constFind(identifier); it != cache.constEnd()) {
        return *it;
    }
    QImage icon;
    if (hasCustomToolIcon(identifier)) {
        icon = customIcon(identifier);
    } else if (const QString symbol = toolSymbol(identifier); hasCustomToolIcon(symbol)) {
        icon = customIcon(symbol);
    } else if (!symbol.isEmpty()) {
        icon = symbolImage(symbol, kIconPoints, Qt::white, kIconScale);
        icon.setText(QStringLiteral("Description"), toolTooltip(identifier));
    }
    if (icon.isNull()) {
        return std::nullopt;
    }
    // The icons are cheap to make again: memory relief may drop them all.
    static const bool relievable = (foundation::addMemoryReliefHandler(foundation::MemoryReliefStage::toolbarIcons,
                                                                       [] { hudIconCache().clear(); }),
                                    true);
    Q_UNUSED(relievable);
    cache.insert(identifier, icon);
    return icon;
}

namespace {

// The icon smoothly scaled to size points at the device scale, kept in the icon cache beside the
// identifier's own image so memory relief drops both.
QImage scaledIcon(const QString& identifier, const QImage& icon, QSizeF size, double scale)
{
    const QString key = QStringLiteral("%1@%2x%3@%4").arg(identifier).arg(size.width()).arg(size.height()).arg(scale);
    auto& cache = hudIconCache();
    if (const auto it = cache.constFind(key); it != cache.constEnd()) {
        return *it;
    }
    const QSize pixels = (size * scale).toSize().expandedTo(QSize(1, 1));
    QImage scaled = icon.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(scale);
    cache.insert(key, scaled);
    return scaled;
}

} // namespace

bool drawHUDIcon(QPainter& painter, const QString& identifier, const QRectF& box, double opacity)
{
    const auto icon = hudIcon(identifier);
    if (!icon) {
        return false;
    }
    const QSizeF size = icon->deviceIndependentSize();
    const double fit = size.height() < 1
        ? kIconPoints
        : std::min(box.width() / std::max(size.width(), 1.0), box.height() / size.height());
    const QSizeF drawn = size * fit;
    const QRectF target(box.center() - QPointF(drawn.width() / 2, drawn.height() / 2), drawn);
    const double scale = painter.device() ? painter.device()->devicePixelRatio() : 1.0;
    painter.save();
    painter.setOpacity(painter.opacity() * opacity);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, scaledIcon(identifier, *icon, drawn, scale));
    painter.restore();
    return true;
}

} // namespace vq::skin
