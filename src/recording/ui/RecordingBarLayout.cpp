/*
 * Computes where the bar's parts go from plain numbers, without a widget or fonts. Buttons are
 * placed from the right edge inwards, and the text lines get what remains on the left. The widths
 * reserved here repeat paddings that the drawing code uses, so both must change together.
 */
#include "recording/ui/RecordingBarLayout.h"

#include <algorithm>
#include <cmath>

namespace vq::recording {

namespace {

double roundPoint(double value)
{
    return std::round(value); // halves away from zero
}

} // namespace

// A title 48 wide gives 48 + 19.5 + 24 = 91.5, raised to the minimum of 116.
double recordingPrimaryButtonWidth(double titleWidth, double shortcutWidth)
{
    double width = std::ceil(titleWidth) + 19.5 + 24;
    if (shortcutWidth > 0) {
        width = std::ceil(width + std::ceil(shortcutWidth) + 10 + 6);
    }
    return std::max(width, 116.0);
}

double recordingPlainButtonWidth(double titleWidth)
{
    return std::max(std::ceil(titleWidth) + 20, 50.0);
}

double recordingPillWidth(double labelWidth)
{
    return std::ceil(labelWidth) + 30;
}

// Leaves 16 between the pills and the action button where make() asks for 12, so a bar of this
// width shows them. The pause button is not counted.
double RecordingBarLayout::fittingWidth(const RecordingBarMeasures& m)
{
    const double sum = 16 + m.cancel + 8 + m.action + 16 + m.cursor + 6 + m.microphone + 6 + m.systemAudio
        + (std::ceil(m.statusText) + 4) + 10 + 16;
    return std::max(540.0, std::ceil(sum));
}

RecordingBarLayout RecordingBarLayout::make(QSizeF bar, const RecordingBarMeasures& m, bool pauseShown,
                                            bool cancelShown, bool showAudioToggles)
{
    RecordingBarLayout out;
    const double H = bar.height();
    const double right = bar.width() - 16;
    const double y = roundPoint((H - 34) / 2);
    double edge = right;
    if (cancelShown) {
        out.cancel = QRectF(right - m.cancel, y, m.cancel, 34);
        edge = out.cancel.left() - 8;
    }
    out.action = QRectF(edge - m.action, y, m.action, 34);
    double leftmost = out.action.left();
    if (pauseShown) {
        out.pause = QRectF(out.action.left() - 8 - m.pause, y, m.pause, 34);
        leftmost = out.pause.left();
    }
    // Text starts at 16 and so ends 14 before the leftmost button; a very narrow bar gives 0, not
    // a negative width.
    const double T = std::max(leftmost - 30, 0.0);
    const double S = std::ceil(m.statusText) + 4;
    const double needed = 16 + S + 10 + m.systemAudio + 6 + m.microphone + 6 + m.cursor;
    // All three pills show or none does.
    out.pillsShown = showAudioToggles && cancelShown && leftmost - 12 >= needed;
    if (out.pillsShown) {
        out.status = QRectF(16, 11, S, 21);
        out.systemAudio = QRectF(out.status.right() + 10, 10.5, m.systemAudio, 22);
        out.microphone = QRectF(out.systemAudio.right() + 6, 10.5, m.microphone, 22);
        out.cursor = QRectF(out.microphone.right() + 6, 10.5, m.cursor, 22);
    } else {
        out.status = QRectF(16, 10, T, 21);
    }
    out.summary = QRectF(16, 35, T, 16);
    out.destination = QRectF(16, 53, T, 15);
    return out;
}

} // namespace vq::recording
