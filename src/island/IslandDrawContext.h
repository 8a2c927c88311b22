#pragma once

#include "foundation/ColorAlpha.h"
#include "island/IslandButtons.h"
#include "island/IslandSizes.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QPainterPath>
#include <QRegion>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QPainter;

namespace vq::island {

// Everything one frame of the island is drawn from.
struct IslandDrawInputs {
    IslandViewModel model;
    bool darkAppearance = true;
    std::optional<IslandButtonID> hoveredButton, pressedButton;
    double pulsePhase = 0.5, waveTime = 0.65, sweepAngle = 22;
    double systemAudioLevel = 0, microphoneLevel = 0;
    bool reducedMotion = false;
    // Without a compositor a translucent window shows black where it is transparent: the body
    // is then drawn opaque and without its shadow (the window is shaped to the body instead).
    bool translucent = true;

    bool operator==(const IslandDrawInputs&) const = default;
};

class IslandDrawContext;

// Something of a frame that moves with the live values (pulse, level bars, the beckon's rim),
// with the painter's opacity it was drawn at.
struct IslandLiveItem {
    std::function<void(IslandDrawContext&)> draw;
    double opacity = 1;
    QRectF area; // all it may cover, whatever the live values
};

// What stays the same while only the live values change: the frame without its moving parts,
// drawn once, and those parts, replayed over it on every frame.
struct IslandStillLayer {
    IslandDrawInputs inputs; // the live values in here are those it was made with
    double scale = 1;
    QImage image;
    std::vector<IslandLiveItem> live;
    int truncatedLines = 0, clippedLines = 0;

    // What a change of the live values alone repaints, in whole points.
    QRegion liveArea() const;
};

// Rendered pieces that stay the same from frame to frame: symbol images, the body's blurred
// shadow and the still layer of the current state. Owned by the view; a frame only reads and
// fills it.
class IslandDrawCache {
public:
    QImage symbol(const QString& name, double side, const QColor& colour, double scale);
    // The blurred shadow of the body path in an image of the given size (points) at the scale.
    QImage shadow(const QPainterPath& body, const QSizeF& size, const QColor& colour, double scale);
    // The still layer made for these inputs at this scale, if it is the one kept.
    const IslandStillLayer* stillLayer(const IslandDrawInputs& inputs, double scale) const;
    const IslandStillLayer& keepStillLayer(IslandStillLayer layer);
    void clear();
    qsizetype symbolCount() const { return m_symbols.size(); }

private:
    QHash<QString, QImage> m_symbols;
    QString m_shadowKey;
    QImage m_shadow;
    std::optional<IslandStillLayer> m_still;
};

// One frame: the painter, the inputs and what the routines derive from them.
class IslandDrawContext {
public:
    IslandDrawContext(QPainter& painter, const IslandSizes& sizes, const IslandDrawInputs& inputs,
                      IslandDrawCache& cache);

    QPainter& p;
    const IslandSizes& sizes;
    const IslandDrawInputs& in;
    IslandDrawCache& cache;

    bool light = false; // the light body: an anchorless screen in the light look
    double scale = 1; // device pixels per point
    QRectF bounds, body, content;
    std::optional<QRectF> notch;
    // Lines cut with "…" and lines reaching past the body's sides in this frame: a layout that
    // measured its texts right leaves both at 0.
    int truncatedLines = 0;
    int clippedLines = 0;

    bool isHovered(const IslandButtonID& id) const { return in.hoveredButton == id; }
    bool isPressed(const IslandButtonID& id) const { return in.pressedButton == id; }
    std::optional<QRectF> buttonRect(const IslandButtonID& id) const;
    const IslandButtonLayout& buttons() const;

    // Draws a moving part: at once, or, while a still layer is being made, kept for replay over
    // it. The part reads the live values from the context it is given, never from the one it was
    // made in, and stays inside area (in the frame's coordinates) whatever those values are: a
    // frame in which only they change repaints no more than that.
    void live(const QRectF& area, std::function<void(IslandDrawContext&)> draw);
    // While set, live parts are kept here instead of drawn.
    void keepLiveParts(std::vector<IslandLiveItem>* parts) { m_liveParts = parts; }

    QColor primaryText() const;
    QColor secondaryText() const;
    QColor dividerColor() const;
    // Slate #374252 at the first alpha on the light body, white at the second otherwise.
    QColor tint(double lightAlpha, double darkAlpha) const;

private:
    mutable std::optional<IslandButtonLayout> m_layout;
    std::vector<IslandLiveItem>* m_liveParts = nullptr;
};

// sRGB colour from 0xRRGGBB at an alpha.
QColor hexColor(unsigned rgb, double alpha = 1);
// a blended towards b by the fraction t.
QColor blended(const QColor& a, const QColor& b, double t);

} // namespace vq::island
