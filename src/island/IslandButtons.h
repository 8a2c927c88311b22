#pragma once

#include "island/IslandGeometry.h"
#include "island/IslandSizes.h"
#include "island/IslandState.h"

#include <QList>
#include <QRectF>

#include <optional>
#include <utility>

namespace vq::island {

enum class IslandCapturedAction : quint8 { annotate = 0, save = 1, share = 2, shelf = 3 };

// A tappable control of the island: five kinds with a payload, then the plain ones.
struct IslandButtonID {
    enum Kind : quint8 {
        // with a payload
        timedSeconds,
        scrollSpeed,
        capturedAction,
        inspectorColor,
        inspectorCopy,
        // plain
        timedRegion,
        timedFullScreen,
        timedStart,
        timedCancel,
        countdownCaptureNow,
        countdownCancel,
        recordingRegion,
        recordingFullScreen,
        recordingCycleQuality,
        recordingToggleSystemAudio,
        recordingToggleMicrophone,
        recordingToggleCursor,
        recordingStart,
        recordingCancelSetup,
        recordingPause,
        recordingStop,
        recordingDiscard,
        scrollingDone,
        scrollingCancel,
        scrollingPause,
        emptyShelfCapture,
        emptyShelfLongShot,
        emptyShelfPaste,
        emptyShelfUndo,
        cycleColorFormat,
        inspectorPickColor,
        inspectorRemeasure,
        inspectorClearColor,
        inspectorClearMeasurement,
    };
    Kind kind = timedRegion;
    int payload = 0; // seconds, speed, action, colour index or copy target

    static IslandButtonID plain(Kind k) { return {k, 0}; }
    static IslandButtonID seconds(int s) { return {timedSeconds, s}; }
    static IslandButtonID speed(ScrollAutoSpeed s) { return {scrollSpeed, int(s)}; }
    static IslandButtonID action(IslandCapturedAction a) { return {capturedAction, int(a)}; }
    static IslandButtonID color(int index) { return {inspectorColor, index}; }
    static IslandButtonID copy(IslandInspectorCopyTarget t) { return {inspectorCopy, int(t)}; }
    bool operator==(const IslandButtonID&) const = default;
};

using IslandButtonEntry = std::pair<IslandButtonID, QRectF>;
using IslandButtonLayout = QList<IslandButtonEntry>;

// The expanded inspector's cards (view coordinates, y down).
struct InspectorExpandedLayout {
    struct Card {
        IslandInspectorCopyTarget target;
        QString title;
        QString value;
        QRectF rect;
    };
    struct Swatch {
        int index;
        inspection::SampleColor color;
        QRectF rect;
    };
    std::optional<QRectF> colorSwatchRect;
    std::optional<QPointF> hexOrigin;
    QList<Swatch> swatches;
    std::optional<QRectF> pickColorRect, clearColorRect;
    QList<Card> colorCards;
    std::optional<double> dividerY;
    std::optional<QRectF> rulerIconRect;
    std::optional<QPointF> sizeTitleOrigin;
    std::optional<QRectF> scaleBadgeRect;
    QString scaleBadgeText;
    std::optional<QRectF> remeasureRect, clearMeasurementRect;
    QList<Card> sizeCards;
    IslandButtonLayout buttons;
};

// What the island view shows, in its own coordinates: the pure half of the view.
struct IslandViewModel {
    QRectF bounds{0, 0, 220, 44};
    IslandGeometry metrics = defaultIslandGeometry();
    IslandState state = HiddenState{};
    bool hovered = false;
    bool confirmingDiscard = false;

    bool operator==(const IslandViewModel&) const = default;

    QRectF bodyRect() const;
    std::optional<QRectF> notchRectInView() const;
    QRectF contentRect() const;
    // The inspector, or a recording that is not saving under an anchor: these expand.
    bool isExpandable() const;

    IslandButtonLayout buttonLayout(const IslandSizes& sizes) const;
    std::optional<QRectF> buttonRect(const IslandButtonID& id, const IslandSizes& sizes) const;
    InspectorExpandedLayout inspectorExpandedLayout(const IslandInspectorData& data, const IslandSizes& sizes) const;
};

bool isExpandableState(const IslandState& state, const IslandGeometry& metrics);

// The button under a point: the first whose rectangle grown by 2 contains it, else the nearest
// of those grown by 5 (ties to the earlier one).
std::optional<IslandButtonID> buttonAt(const IslandButtonLayout& layout, const QPointF& point);

// "m:ss" or "h:mm:ss" in whole seconds; anything else counts as 0.
int elapsedSeconds(const QString& elapsedText);

} // namespace vq::island
