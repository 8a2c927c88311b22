#pragma once

#include "island/SampleColor.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>
#include <variant>

namespace vq::island {

using vq::inspection::ColorCopyFormat;
using vq::inspection::colorFormatName;
using vq::inspection::colorText;

// The tile copied last: the three colour formats keep their values 0 to 2.
enum class IslandInspectorCopyTarget : quint8 {
    colorHex = 0,
    colorRGB = 1,
    colorHSL = 2,
    pixelSize = 3,
    logicalSize = 4,
    diagonal = 5
};
IslandInspectorCopyTarget colorTarget(inspection::ColorCopyFormat format);
bool isSizeTarget(IslandInspectorCopyTarget target);

struct IslandMeasurement {
    double widthPx = 0, heightPx = 0, diagonalPx = 0, scale = 1;
    bool operator==(const IslandMeasurement&) const = default;
};

struct IslandInspectorData {
    QList<inspection::SampleColor> colors; // newest first, at most five, no two equal
    int selectedIndex = 0;
    std::optional<IslandMeasurement> measurement;
    std::optional<IslandInspectorCopyTarget> copied;

    static constexpr int kMaximumColors = 5;
    void insertColor(const inspection::SampleColor& color);
    bool isEmpty() const { return colors.isEmpty() && !measurement; }
    // The colour shown large: selectedIndex clamped to the list. Requires colours.
    inspection::SampleColor selectedColor() const;
    bool operator==(const IslandInspectorData&) const = default;
};

struct IslandToastKind {
    enum Case : quint8 { copiedColor, shelfPause, symbol, plain };
    Case kind = plain;
    inspection::SampleColor color; // copiedColor
    bool paused = false; // shelfPause
    QString symbolName; // symbol

    static IslandToastKind copied(inspection::SampleColor c) { return {copiedColor, c, false, {}}; }
    static IslandToastKind shelf(bool p) { return {shelfPause, {}, p, {}}; }
    static IslandToastKind symbolToast(const QString& name) { return {symbol, {}, false, name}; }
    bool operator==(const IslandToastKind& o) const;
};

// Images are compared by identity: a fresh thumbnail means a redraw.
using SharedImage = std::shared_ptr<const QImage>;

struct TimedSetupState {
    int seconds = 3;
    quint8 mode = 0; // 0 region, 1 full screen
    bool operator==(const TimedSetupState&) const = default;
};
struct RecordingSetupState {
    bool fullScreen = false;
    QString outputSizeText;
    bool systemAudio = false, microphone = false, showCursor = false, starting = false;
    QString qualityText;
    QString shortcutText;
    bool operator==(const RecordingSetupState&) const = default;
};
struct RecordingState {
    QString elapsedText = QStringLiteral("00:00");
    bool saving = false;
    QString shortcutText;
    bool systemAudio = false, microphone = false, paused = false, pauseChanging = false;
    bool operator==(const RecordingState&) const = default;
};
struct CountdownState {
    int remaining = 0, total = 0;
    double progress = 1.0;
    QString actionText;
    bool operator==(const CountdownState& o) const;
};
struct ScrollingState {
    int frames = 0, height = 0;
    SharedImage thumbnail;
    bool paused = false;
    ScrollAutoSpeed speed = ScrollAutoSpeed::normal;
    bool operator==(const ScrollingState&) const = default;
};
struct CapturedActionsState {
    QUuid captureID;
    SharedImage thumbnail;
    QString statusText;
    bool offersShelf = true;
    bool operator==(const CapturedActionsState&) const = default;
};
struct EmptyShelfState {
    bool canUndo = false;
    bool operator==(const EmptyShelfState&) const = default;
};
struct ToastState {
    IslandToastKind kind;
    QString title;
    std::optional<QString> subtitle;
    bool operator==(const ToastState&) const = default;
};
struct HiddenState {
    bool operator==(const HiddenState&) const = default;
};
struct BeckonState {
    bool operator==(const BeckonState&) const = default;
};

// What the island shows; the alternatives keep the order of urgency-independent case numbers 0 to 10.
using IslandState =
    std::variant<TimedSetupState, RecordingSetupState, RecordingState, CountdownState, ScrollingState,
                 CapturedActionsState, EmptyShelfState, ToastState, IslandInspectorData, HiddenState, BeckonState>;

template <typename T>
const T* stateAs(const IslandState& state)
{
    return std::get_if<T>(&state);
}

// Clicks reach the island only in these states; the rest let them through to what lies below.
bool isInteractiveState(const IslandState& state);

// Rounds half away from zero, written as a decimal integer.
QString roundedInteger(double value);
QString pixelSizeText(double width, double height);
QString sizePairText(double width, double height);
std::optional<QString> logicalSizeText(double width, double height, double scale);
// The frame count of a scrolling capture ("1 帧" has an entry of its own: English says "1 frame").
QString framesText(int frames);

} // namespace vq::island
