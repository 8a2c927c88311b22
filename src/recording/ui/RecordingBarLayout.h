#pragma once

#include <QRectF>

namespace vq::recording {

// What the bar's layout measures: the preferred widths of its controls and of the status text.
struct RecordingBarMeasures {
    double statusText = 0; // the status line's text
    double cancel = 0, action = 0, pause = 0;
    double systemAudio = 0, microphone = 0, cursor = 0;
};

// Where the bar's parts go (top-left origin); a hidden part has an empty rect.
struct RecordingBarLayout {
    QRectF status, summary, destination;
    QRectF systemAudio, microphone, cursor; // the switch pills, beside the status while set up
    QRectF pause, action, cancel;
    bool pillsShown = false;

    static RecordingBarLayout make(QSizeF bar, const RecordingBarMeasures& m, bool pauseShown, bool cancelShown,
                                   bool showAudioToggles);
    // The width the bar asks for: room for the status, the pills and the buttons, at least 540.
    static double fittingWidth(const RecordingBarMeasures& m);
};

// The primary button's width for a title and a shortcut width (0: none); a plain button's.
double recordingPrimaryButtonWidth(double titleWidth, double shortcutWidth);
double recordingPlainButtonWidth(double titleWidth);
double recordingPillWidth(double labelWidth);

} // namespace vq::recording
