#pragma once

#include "island/IslandDrawContext.h"

#include <QGradientStops>
#include <QPainterPath>

#include <array>

namespace vq::island {

enum class TextAlign : quint8 { left, right, center };

// The outline of a body hanging from the top edge (y = 0): shoulders that flare into the edge,
// rounded bottom corners.
QPainterPath islandSilhouettePath(const QRectF& rect, double shoulderRadius, double cornerRadius);
QPainterPath capsulePath(const QRectF& rect);
// A rounded rectangle inset on every side, for hairline strokes that stay inside the shape.
void strokeInset(QPainter& p, const QRectF& rect, double inset, double radius, const QColor& colour, double width);
// A linear gradient at an angle (degrees, y down: 90 runs from the top edge to the bottom) that
// covers rect, filled into rect (callers clip).
void fillAngledGradient(QPainter& p, const QRectF& rect, double angle, const QGradientStops& stops);

// One line of text, cut with "…" when wider than rect, x and baseline on device pixels, the
// capitals centred vertically, clipped to rect. Nothing for an empty text or rect.
void drawTextLine(IslandDrawContext& c, const QString& text, const IslandFont& font, const QColor& colour,
                  TextAlign align, const QRectF& rect);
void drawDigitsLine(IslandDrawContext& c, const QString& text, const QColor& colour, TextAlign align,
                    const QRectF& rect, double size);
void drawLabel(IslandDrawContext& c, const QString& text, const QColor& colour, bool semibold, TextAlign align,
               const QRectF& rect, double size);

// A symbol at a point size: a null image when the name is unknown. Its size in points is
// symbolSize(image).
QImage symbol(IslandDrawContext& c, const QString& name, double pointSize, const QColor& colour);
QSizeF symbolSize(const QImage& image);
void drawSymbol(IslandDrawContext& c, const QImage& image, QPointF topLeft, double opacity = 1);
// Draws the symbol with its left edge at x, centred vertically on centreY; returns its width (0 when unknown).
double drawSymbolCentredAt(IslandDrawContext& c, const QString& name, double pointSize, const QColor& colour, double x,
                           double centreY, double opacity = 1);

// A thumbnail in a rounded frame: a placeholder fill under the image (clipped to the frame)
// and a hairline rim of the given width inside it.
void drawThumbnail(IslandDrawContext& c, const QImage& image, const QRectF& rect, double radius, double rimWidth);

// The divider: 1 x 14 at x, centred on the content.
void drawDivider(IslandDrawContext& c, double x);
// The centred group's start: 12 inside the content at least.
double groupStart(const IslandDrawContext& c, double width, bool withMargin = true);

struct PillStyle {
    bool prominent = false;
    std::optional<QColor> tint; // colours the symbol or the recording glyph
    QString hint; // key-cap text
    bool recordingGlyph = false;

    static PillStyle plain() { return {}; }
    static PillStyle filled()
    {
        PillStyle s;
        s.prominent = true;
        return s;
    }
    PillStyle& withTint(std::optional<QColor> colour)
    {
        tint = colour;
        return *this;
    }
};
void drawPillButton(IslandDrawContext& c, const IslandButtonID& id, const QString& title, const QString& symbolName,
                    const QRectF& rect, const PillStyle& style = {});
void drawModeSwitch(IslandDrawContext& c, const IslandButtonID& left, const IslandButtonID& right, bool rightSelected,
                    const QString& leftTitle, const QString& rightTitle, const QRectF& switchRect,
                    const QRectF& leftRect, const QRectF& rightRect);
void drawModeSegment(IslandDrawContext& c, const IslandButtonID& id, const QString& title, bool selected,
                     const QRectF& rect);

// A level read from the frame being drawn, so that bars kept for replay follow the live meters.
using LiveLevel = double (*)(const IslandDrawInputs&);
double liveSystemAudioLevel(const IslandDrawInputs& in);
double liveMicrophoneLevel(const IslandDrawInputs& in);

struct LevelBars {
    LiveLevel level = nullptr;
    double phaseOffset = 0;
};
void drawToggleChip(IslandDrawContext& c, const IslandButtonID& id, const QString& title, const QString& onSymbol,
                    const QString& offSymbol, const QRectF& rect, bool on, std::optional<LevelBars> bars);
// An audio source: symbol and live bars from x, centred on centreY; returns x + 28.
double drawSourceMeter(IslandDrawContext& c, const QString& symbolName, bool onDark, LiveLevel level,
                       double phaseOffset, double x, double centreY);
// The four live bars in a 13 x 11 box whose first bar starts at barsX.
std::array<QRectF, 4> liveLevelBars(double level, double phaseOffset, double waveTime, bool reducedMotion, double barsX,
                                    double centreY);

void drawPulseDot(IslandDrawContext& c, const QColor& colour, bool pulsing, QPointF centre);
void drawColorSwatch(IslandDrawContext& c, const inspection::SampleColor& colour, QPointF centre,
                     double diameter = 12.5);
void drawProgressRing(IslandDrawContext& c, double progress, QPointF origin);
void drawDoneMark(IslandDrawContext& c, QPointF origin);
void drawKeyCap(IslandDrawContext& c, const QString& text, bool onDark, double x, double y, double width);

// Fills a capsule (radius half the height).
void fillCapsule(QPainter& p, const QRectF& rect, const QColor& colour);

// The colours of the system's picked colour.
QColor sampleQColor(const inspection::SampleColor& colour);

} // namespace vq::island
