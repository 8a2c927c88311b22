/*
 * Turns text widths and island states into control widths, content widths, complete layouts and
 * the panel's size. Text is measured through one borrowed measurer, so code that asks this object
 * for a width while drawing gets the number the layout was built from. Drawing code uses the
 * content widths to place a group, as the toast drawing does, and then puts its labels at offsets
 * from that start. The only member is the measurer reference, so two instances built on one
 * measurer are interchangeable.
 */
#pragma once

#include "island/IslandGeometry.h"
#include "island/IslandState.h"
#include "island/IslandTextMeasurer.h"

#include <QList>
#include <QRectF>
#include <QSizeF>

#include <optional>
#include <utility>

namespace vq::island {

// Widths of the island's controls and contents, and its preferred size, in points. Pure.
class IslandSizes {
public:
    // Keeps a reference, not a copy, so the measurer must outlive this object; a temporary passed
    // here would dangle at once. The default is a function-local static and lasts as long as the
    // program.
    explicit IslandSizes(const IslandTextMeasurer& measurer = defaultIslandTextMeasurer()) : m(measurer) {}

    // The default measurer gives 0 for empty text and otherwise rounds up, so a measured width of
    // 41.2 counts as 42.
    double textWidth(const QString& text, const IslandFont& font) const { return m.width(text, font); }
    double keyHintWidth(const QString& text) const;
    double qualityBadgeWidth(const QString& text) const;
    double pauseButtonWidth(bool paused, const IslandFont& font) const;
    double recordStartButtonWidth(bool starting, const QString& hint) const;
    double hintedButtonWidth(const QString& title, const IslandFont& font, const QString& hint, double minimum,
                             double padding) const;
    // The hint's key cap plus its gap; 0 without a hint.
    double hintPart(const QString& hint) const;

    struct TimedSetupWidths {
        double regionW, fullW, content, start;
    };
    TimedSetupWidths timedSetupContentWidth(int seconds) const;
    double recordingSetupContentWidth(const RecordingSetupState& s) const;
    double capturedActionsContentWidth(const QString& statusText, bool offersShelf) const;
    double emptyShelfContentWidth(bool canUndo) const;
    double countdownContentWidth(const CountdownState& s) const;

    struct ScrollingLayout {
        std::optional<QRectF> thumbnailRect;
        QRectF dotRect, framesTextRect, activityBarRect;
        double statusDividerX = 0;
        QRectF pauseRect;
        // Each rectangle is paired with its speed, so a reader need not rely on the order of the
        // list.
        QList<std::pair<ScrollAutoSpeed, QRectF>> speedChips;
        double speedDividerX = 0;
        QRectF doneRect, closeRect;
        double totalWidth = 0;
    };
    ScrollingLayout scrollingLayout(int frames, bool hasThumbnail, const QRectF& bounds) const;

    struct RecordingSetupLayout {
        QRectF switchRect, regionSegmentRect, fullSegmentRect;
        double switchDividerX = 0;
        // Test these before use: an unset value means there is no such element, which differs from
        // an empty rectangle.
        std::optional<QRectF> sizeTextRect, qualityBadgeRect;
        std::optional<double> infoDividerX;
        QRectF systemAudioRect, microphoneRect, cursorRect, startRect, closeRect;
    };
    RecordingSetupLayout recordingSetupLayout(const QRectF& bounds, const QString& outputSizeText,
                                              const QString& qualityText, bool starting,
                                              const QString& shortcutText) const;

    // The panel's size for a state on a screen (the island body plus its 18-point side margins).
    QSizeF preferredSize(const IslandGeometry& geometry, const IslandState& state, bool expanded,
                         bool confirmingDiscard) const;

private:
    struct NotchBand {
        double N, A, e;
    };
    static NotchBand notchBand(const IslandGeometry& g);
    double recordingWing(const RecordingState& s) const;
    QSizeF recordingSize(const IslandGeometry& g, const RecordingState& s, bool expanded, bool confirming,
                         double cap) const;
    QSizeF inspectorSize(const IslandGeometry& g, const IslandInspectorData& d, bool expanded, double cap) const;
    QSizeF toastSize(const IslandGeometry& g, const ToastState& t, double cap) const;

    // The reference member also makes the class non-assignable, though it can be copied; a copy
    // shares the same measurer.
    const IslandTextMeasurer& m;
};

// Common fonts of the island.
namespace fonts {
// Differs from dig only in the digits flag, which IslandFont::font ignores, so with the default
// measurer both give equal widths.
inline IslandFont sys(double size, QFont::Weight w)
{
    return IslandFont::system(size, w);
}
inline IslandFont dig(double size, QFont::Weight w)
{
    return IslandFont::monoDigits(size, w);
}
} // namespace fonts

} // namespace vq::island
