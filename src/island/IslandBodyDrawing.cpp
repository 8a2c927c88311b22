#include "island/IslandBodyDrawing.h"

#include "foundation/Localized.h"
#include "island/InspectorDrawing.h"
#include "island/IslandPrimitives.h"
#include "island/IslandRecordingDrawing.h"
#include "island/IslandScrollingDrawing.h"
#include "island/IslandSetupDrawing.h"
#include "island/IslandToastDrawing.h"
#include "skin/Palette.h"
#include "skin/PathPixelRegion.h"
#include "skin/RoundedRectPath.h"
#include "skin/StrokeOutline.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vq::island {

namespace {

bool usesPillBody(const IslandViewModel& m)
{
    return m.metrics.kind != IslandNotchKind::fallback && !std::holds_alternative<HiddenState>(m.state);
}

void drawShadow(IslandDrawContext& c, const QPainterPath& body)
{
    if (!c.in.translucent) {
        return; // no compositor: what lies outside the body is cut away, a shadow there would be black
    }
    const QColor colour = foundation::withAlpha(Qt::black, c.light ? 0.12 : 0.26);
    const QImage shadow = c.cache.shadow(body, c.bounds.size(), colour, c.scale);
    c.p.save();
    if (usesPillBody(c.in.model)) {
        // No shadow above the body's top edge.
        c.p.setClipRect(QRectF(0, c.body.top(), c.bounds.width(), std::max(0.0, c.bounds.height() - c.body.top())),
                        Qt::IntersectClip);
    }
    // The fill below covers the shadow inside the body; only its outer part stays visible.
    QPainterPath outside;
    outside.addRect(c.bounds);
    c.p.setClipPath(outside.subtracted(body), Qt::IntersectClip);
    c.p.drawImage(QRectF(QPointF(0, 0), c.bounds.size()), shadow);
    c.p.restore();
}

void drawRim(IslandDrawContext& c, const QPainterPath& body)
{
    const IslandViewModel& m = c.in.model;
    const bool beckon = std::holds_alternative<BeckonState>(m.state);
    // Only the band's inner half shows: the rim stays inside the body.
    const QPainterPath band = skin::strokeOutline(body, beckon ? 1.3 : 0.85).intersected(body);
    // The tab has no rim along the top 7 points, where it meets the screen's edge.
    const auto clipToBand = [band, tab = m.metrics.kind == IslandNotchKind::fallback](IslandDrawContext& bc) {
        bc.p.setClipPath(band, Qt::IntersectClip);
        if (tab) {
            bc.p.setClipRect(QRectF(0, 7, bc.bounds.width(), std::max(0.0, bc.bounds.height() - 7)), Qt::IntersectClip);
        }
    };
    if (beckon) {
        // The ring turns and breathes: its band is worked out once, the fill follows the pulse.
        c.live(c.body, [clipToBand](IslandDrawContext& lc) {
            lc.p.save();
            clipToBand(lc);
            fillAngledGradient(lc.p, lc.body, lc.in.sweepAngle, skin::brandGradient(0.76 + 0.2 * lc.in.pulsePhase));
            lc.p.restore();
        });
        return;
    }
    c.p.save();
    clipToBand(c);
    if (m.metrics.kind == IslandNotchKind::fallback) {
        QLinearGradient g(QPointF(c.body.center().x(), 7), QPointF(c.body.center().x(), c.body.bottom()));
        g.setColorAt(0, foundation::withAlpha(Qt::white, 0));
        g.setColorAt(1, foundation::withAlpha(Qt::white, 0.15));
        c.p.fillRect(c.bounds, g);
    } else if (c.light) {
        c.p.fillRect(c.bounds, hexColor(0x374252, 0.12));
    } else {
        const bool notched = m.metrics.kind == IslandNotchKind::notch || m.metrics.kind == IslandNotchKind::tallInset;
        c.p.fillRect(c.bounds, foundation::withAlpha(Qt::white, notched ? 0.14 : 0.11));
    }
    c.p.restore();
}

void drawBeckon(IslandDrawContext& c)
{
    const QString text = foundation::localized(QStringLiteral("拖到顶部暂存"));
    const double t = c.sizes.textWidth(text, IslandFont::system(12, QFont::DemiBold));
    const double x0 = groupStart(c, 21 + t, false);
    drawSymbolCentredAt(c, QStringLiteral("tray.and.arrow.down.fill"), 11.5,
                        foundation::withAlpha(c.primaryText(), 0.92), x0, c.content.center().y());
    drawLabel(c, text, c.primaryText(), true, TextAlign::left,
              QRectF(x0 + 21, c.content.top(), t + 4, c.content.height()), 12);
}

void drawContent(IslandDrawContext& c)
{
    const IslandState& s = c.in.model.state;
    if (const auto* t = stateAs<TimedSetupState>(s)) {
        drawTimedSetup(c, *t);
    } else if (const auto* r = stateAs<RecordingSetupState>(s)) {
        drawRecordingSetup(c, *r);
    } else if (const auto* rec = stateAs<RecordingState>(s)) {
        drawRecording(c, *rec);
    } else if (const auto* cd = stateAs<CountdownState>(s)) {
        drawCountdown(c, *cd);
    } else if (const auto* sc = stateAs<ScrollingState>(s)) {
        drawScrolling(c, *sc);
    } else if (const auto* a = stateAs<CapturedActionsState>(s)) {
        drawCapturedActions(c, *a);
    } else if (const auto* e = stateAs<EmptyShelfState>(s)) {
        drawEmptyShelf(c, *e);
    } else if (const auto* toast = stateAs<ToastState>(s)) {
        drawToast(c, *toast);
    } else if (const auto* d = stateAs<IslandInspectorData>(s)) {
        if (c.in.model.hovered) {
            drawInspectorExpanded(c, *d);
        } else {
            drawInspectorCompact(c, *d);
        }
    } else if (std::holds_alternative<BeckonState>(s)) {
        drawBeckon(c);
    }
}

} // namespace

double islandBodyCornerRadius(IslandNotchKind kind, double h)
{
    if (kind == IslandNotchKind::notch || kind == IslandNotchKind::tallInset) {
        return h <= 36 ? h / 2 : std::min(h / 2, 26.0);
    }
    return std::min(h / 2, 20.0);
}

QPainterPath islandBodyPath(const IslandViewModel& m)
{
    const QRectF body = m.bodyRect();
    if (!usesPillBody(m)) {
        return islandSilhouettePath(body, 10, 15);
    }
    return skin::continuousRoundedRectPath(body, islandBodyCornerRadius(m.metrics.kind, body.height()));
}

QRegion islandBodyRegion(const IslandViewModel& m)
{
    // Every whole pixel the body touches, so its soft edge and rim stay whole inside the shape.
    return skin::pathPixelRegion(islandBodyPath(m));
}

QColor islandBodyFill(const IslandDrawContext& c)
{
    const double opaque = c.in.translucent ? 0.97 : 1.0;
    if (c.light) {
        return hexColor(0xF7FBFF, opaque);
    }
    if (c.in.model.metrics.kind != IslandNotchKind::none) {
        return Qt::black;
    }
    return hexColor(0x2B2D32, opaque);
}

namespace {

void drawWholeFrame(IslandDrawContext& c)
{
    const QPainterPath body = islandBodyPath(c.in.model);
    c.p.save();
    c.p.setRenderHint(QPainter::Antialiasing);
    drawShadow(c, body);
    if (!c.in.translucent) {
        // The window's shape has hard edges; the soft edge of the body inside it would show its
        // clear part as black. Under it, every kept pixel is the body's own colour.
        for (const QRect& r : islandBodyRegion(c.in.model)) {
            c.p.fillRect(r, islandBodyFill(c));
        }
    }
    c.p.fillPath(body, islandBodyFill(c));
    drawRim(c, body);
    c.p.save();
    c.p.setClipPath(body, Qt::IntersectClip);
    drawContent(c);
    c.p.restore();
    c.p.restore();
}

// A layer made at the context's scale lands on whole device pixels only under a plain scale and
// a whole-pixel offset; anything else is drawn directly.
bool takesStillLayer(const IslandDrawContext& c)
{
    const QTransform t = c.p.deviceTransform();
    return t.type() <= QTransform::TxScale && t.m11() == c.scale && t.m22() == c.scale && t.dx() == std::round(t.dx())
        && t.dy() == std::round(t.dy()) && c.p.opacity() == 1 && !c.bounds.isEmpty();
}

const IslandStillLayer& stillLayer(IslandDrawContext& c)
{
    if (const IslandStillLayer* kept = c.cache.stillLayer(c.in, c.scale)) {
        return *kept;
    }
    IslandStillLayer layer;
    layer.inputs = c.in;
    layer.scale = c.scale;
    layer.image = QImage((c.bounds.size() * c.scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    layer.image.setDevicePixelRatio(c.scale);
    layer.image.fill(Qt::transparent);
    {
        QPainter painter(&layer.image);
        IslandDrawContext still(painter, c.sizes, c.in, c.cache);
        still.keepLiveParts(&layer.live);
        drawWholeFrame(still);
        layer.truncatedLines = still.truncatedLines;
        layer.clippedLines = still.clippedLines;
    }
    return c.cache.keepStillLayer(std::move(layer));
}

} // namespace

void drawIsland(IslandDrawContext& c)
{
    if (std::holds_alternative<HiddenState>(c.in.model.state)) {
        return;
    }
    if (!takesStillLayer(c)) {
        drawWholeFrame(c);
        return;
    }
    // While only the live values change (30 times a second during a recording), a frame is the
    // kept still layer and the few moving parts over it.
    const IslandStillLayer& layer = stillLayer(c);
    c.truncatedLines += layer.truncatedLines;
    c.clippedLines += layer.clippedLines;
    c.p.drawImage(QRectF(QPointF(0, 0), c.bounds.size()), layer.image);
    if (layer.live.empty()) {
        return;
    }
    c.p.save();
    c.p.setRenderHint(QPainter::Antialiasing);
    c.p.setClipRect(c.body, Qt::IntersectClip);
    for (const IslandLiveItem& item : layer.live) {
        c.p.setOpacity(item.opacity);
        item.draw(c);
    }
    c.p.restore();
}

} // namespace vq::island
