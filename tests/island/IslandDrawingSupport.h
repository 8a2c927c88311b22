#pragma once

#include "island/IslandDrawContext.h"
#include "island/IslandSizes.h"

#include <QImage>
#include <QList>
#include <QString>

#include <functional>

namespace vq::island::test {

// Screens of the four kinds, in the island's global y-up points.
IslandGeometry floatingScreen();
IslandGeometry notchScreen();
IslandGeometry fallbackScreen();
IslandGeometry tallInsetScreen();

// One picture of the gallery: a state with the view's flags.
struct IslandSample {
    IslandSample() = default;
    IslandSample(QString n, IslandState s, bool h = false, bool confirming = false,
                 std::optional<IslandButtonID> hovering = std::nullopt,
                 std::optional<IslandButtonID> pressing = std::nullopt, bool cut = false)
        : name(std::move(n)), state(std::move(s)), hovered(h), confirmingDiscard(confirming), hoveredButton(hovering),
          pressedButton(pressing), truncates(cut)
    {
    }

    QString name;
    IslandState state = HiddenState{};
    bool hovered = false;
    bool confirmingDiscard = false;
    std::optional<IslandButtonID> hoveredButton, pressedButton;
    // Deliberately too long for the island: its texts are cut by design.
    bool truncates = false;
};
// The callers' own texts (status lines, toast titles) in Chinese or in English.
QList<IslandSample> islandSamples(bool english = false);

// A frame drawn at its preferred size for the screen, at the scale, over transparency.
struct RenderedIsland {
    QImage image;
    IslandDrawInputs inputs;
    int truncatedLines = 0;
    int clippedLines = 0;
};
RenderedIsland renderIsland(const IslandGeometry& screen, const IslandSample& sample, bool dark, double scale,
                            const std::function<void(IslandDrawInputs&)>& adjust = {});

// The colour of a pixel at a point (in points) of an image drawn at a scale.
QColor pixelAt(const QImage& image, QPointF point);
// top over bottom (source-over, straight alpha in and out).
QColor over(const QColor& top, const QColor& bottom);

} // namespace vq::island::test
