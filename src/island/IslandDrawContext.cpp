/*
 * Gives the drawing routines of a frame their geometry, colours and reusable images. The context
 * derives scale, look and rectangles once from the view model, and the button layout on first use.
 * The cache hands back a symbol, shadow or still layer when its key or inputs match. Moving parts
 * go through live, which either draws them at once or collects them in the list set by
 * keepLiveParts, so that they can be replayed over a still image.
 */
#include "island/IslandDrawContext.h"

#include "foundation/ColorAlpha.h"
#include "island/IslandSymbols.h"
#include "skin/SoftShadow.h"
#include "skin/toolbar/SymbolRegistry.h"

#include <QLineF>
#include <QPainter>

#include <algorithm>

namespace vq::island {

// Shifts bind tighter than the mask, so 0x26303E splits into 38, 48 and 62. The alpha is clamped
// because setAlphaF expects 0 to 1.
QColor hexColor(unsigned rgb, double alpha)
{
    QColor c(int(rgb >> 16 & 0xFF), int(rgb >> 8 & 0xFF), int(rgb & 0xFF));
    c.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
    return c;
}

QColor blended(const QColor& a, const QColor& b, double t)
{
    // Alpha is mixed like the colour channels: 0.2 towards 0.6 at t = 0.25 gives 0.3. t is not
    // clamped here.
    const auto mix = [t](double x, double y) { return x + (y - x) * t; };
    return QColor::fromRgbF(float(mix(a.redF(), b.redF())), float(mix(a.greenF(), b.greenF())),
                            float(mix(a.blueF(), b.blueF())), float(mix(a.alphaF(), b.alphaF())));
}

QImage IslandDrawCache::symbol(const QString& name, double side, const QColor& colour, double scale)
{
    // The colour is keyed with its alpha, so one symbol at two opacities takes two entries.
    const QString key = QStringLiteral("%1|%2|%3|%4").arg(name).arg(side).arg(colour.rgba(), 0, 16).arg(scale);
    if (const auto it = m_symbols.constFind(key); it != m_symbols.constEnd()) {
        return *it;
    }
    // Checked before the insert, so the table reaches 257 images; the next miss then drops them
    // all and starts again with one.
    if (m_symbols.size() > 256) {
        m_symbols.clear(); // colours follow the look; a long session must not grow without end
    }
    registerIslandSymbols();
    const QImage image = skin::symbolImage(name, side, colour, scale);
    m_symbols.insert(key, image);
    return image;
}

QImage IslandDrawCache::shadow(const QPainterPath& body, const QSizeF& size, const QColor& colour, double scale)
{
    const QRectF b = body.boundingRect();
    const QString key = QStringLiteral("%1,%2,%3,%4,%5,%6,%7,%8,%9")
                            .arg(b.x())
                            .arg(b.y())
                            .arg(b.width())
                            .arg(b.height())
                            .arg(size.width())
                            .arg(size.height())
                            .arg(colour.rgba(), 0, 16)
                            .arg(scale)
                            .arg(body.elementCount());
    // Only the latest shadow is kept, so a body that changes size on every frame is rendered anew
    // each time.
    if (key == m_shadowKey) {
        return m_shadow;
    }
    // The size is in points and the image in pixels: 200 x 40 at scale 2 makes 400 x 80. The
    // device pixel ratio then lets the painter go on working in points.
    QImage image((size * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is shared with the cache.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        skin::drawSoftShadow(painter, body, 5.5, QPointF(0, 2.5), colour);
    }
    m_shadowKey = key;
    m_shadow = image;
    return image;
}

namespace {

// The inputs without the live values: equal for two frames that differ only in those.
IslandDrawInputs stillPart(IslandDrawInputs inputs)
{
    // Works on a copy. A new live value has to be zeroed here too, otherwise each change of it
    // makes stillLayer miss and the whole frame is drawn again.
    inputs.pulsePhase = inputs.waveTime = inputs.sweepAngle = 0;
    inputs.systemAudioLevel = inputs.microphoneLevel = 0;
    return inputs;
}

} // namespace

const IslandStillLayer* IslandDrawCache::stillLayer(const IslandDrawInputs& inputs, double scale) const
{
    // The cheap scale test comes first, as stillPart copies both inputs. The returned pointer
    // leads into m_still and holds for this layer only until keepStillLayer or clear.
    if (m_still && m_still->scale == scale && stillPart(m_still->inputs) == stillPart(inputs)) {
        return &*m_still;
    }
    return nullptr;
}

const IslandStillLayer& IslandDrawCache::keepStillLayer(IslandStillLayer layer)
{
    m_still = std::move(layer);
    return *m_still;
}

void IslandDrawCache::clear()
{
    m_symbols.clear();
    m_shadowKey.clear();
    m_shadow = {};
    m_still.reset();
}

IslandDrawContext::IslandDrawContext(QPainter& painter, const IslandSizes& s, const IslandDrawInputs& inputs,
                                     IslandDrawCache& c)
    : p(painter), sizes(s), in(inputs), cache(c)
{
    const IslandViewModel& m = in.model;
    const bool hidden = std::holds_alternative<HiddenState>(m.state);
    // Beside any kind of notch, and while hidden, the body stays dark whatever the system's look.
    light = !hidden && m.metrics.kind == IslandNotchKind::none && !in.darkAppearance;
    const QTransform t = painter.deviceTransform();
    // Measures how long one vertical point becomes on the device, so a translation cancels out and
    // a rotation does no harm. The result is never below 1.
    scale = std::max(1.0, QLineF(t.map(QPointF(0, 0)), t.map(QPointF(0, 1))).length());
    bounds = m.bounds;
    body = m.bodyRect();
    content = m.contentRect();
    notch = m.notchRectInView();
}

const IslandButtonLayout& IslandDrawContext::buttons() const
{
    if (!m_layout) {
        m_layout = in.model.buttonLayout(sizes); // measures texts: only when a frame asks
    }
    return *m_layout;
}

QRegion IslandStillLayer::liveArea() const
{
    QRegion area;
    for (const IslandLiveItem& item : live) {
        // toAlignedRect rounds outwards: a part from 10.4 to 15.6 repaints 10 to 16, so no edge is
        // left stale.
        area += item.area.toAlignedRect();
    }
    return area;
}

void IslandDrawContext::live(const QRectF& area, std::function<void(IslandDrawContext&)> draw)
{
    // The opacity is stored with the part because the painter may have another one at replay.
    if (m_liveParts) {
        // A point around it for the antialiased edge.
        m_liveParts->push_back({std::move(draw), p.opacity(), area.adjusted(-1, -1, 1, 1)});
    } else {
        draw(*this);
    }
}

std::optional<QRectF> IslandDrawContext::buttonRect(const IslandButtonID& id) const
{
    // Nothing is returned for a button the current layout does not contain, so callers must test
    // the result.
    for (const auto& [bid, rect] : buttons()) {
        if (bid == id) {
            return rect;
        }
    }
    return std::nullopt;
}

QColor IslandDrawContext::primaryText() const
{
    return light ? hexColor(0x26303E) : QColor(Qt::white);
}

QColor IslandDrawContext::secondaryText() const
{
    return light ? hexColor(0x606E82) : hexColor(0xB2B8C6);
}

QColor IslandDrawContext::dividerColor() const
{
    return tint(0.14, 0.16);
}

QColor IslandDrawContext::tint(double lightAlpha, double darkAlpha) const
{
    return light ? hexColor(0x374252, lightAlpha) : foundation::withAlpha(Qt::white, darkAlpha);
}

} // namespace vq::island
