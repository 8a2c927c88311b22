#include "skin/toolbar/HUDIcon.h"

#include "foundation/MemoryRelief.h"
#include "skin/HUDIconCache.h"
#include "skin/toolbar/CustomToolIcons.h"
#include "skin/toolbar/SymbolRegistry.h"
#include "skin/toolbar/ToolIdentifiers.h"

#include <QPainter>

#include <algorithm>

namespace vq {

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
    } else if (const QString symbol = toolSymbol(identifier); !symbol.isEmpty()) {
        icon = symbolImage(symbol, kIconPoints, Qt::white, kIconScale);
        icon.setText(QStringLiteral("Description"), toolTooltip(identifier));
    }
    if (icon.isNull()) {
        return std::nullopt;
    }
    // The icons are cheap to make again: memory relief may drop them all.
    static const bool relievable =
        (addMemoryReliefHandler(MemoryReliefStage::toolbarIcons, [] { hudIconCache().clear(); }), true);
    Q_UNUSED(relievable);
    cache.insert(identifier, icon);
    return icon;
}

void drawHUDIcon(QPainter& painter, const QImage& icon, const QRectF& box, double opacity)
{
    const QSizeF size = icon.deviceIndependentSize();
    const double scale = size.height() < 1
        ? kIconPoints
        : std::min(box.width() / std::max(size.width(), 1.0), box.height() / size.height());
    const QSizeF drawn = size * scale;
    const QRectF target(box.center() - QPointF(drawn.width() / 2, drawn.height() / 2), drawn);
    painter.save();
    painter.setOpacity(painter.opacity() * opacity);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, icon);
    painter.restore();
}

} // namespace vq
