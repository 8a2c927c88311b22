// Runs the recording set-up's microphone preview on the real sound server and prints the
// microphone level the meter shows, every 50 ms: "level <value>". Prints "heard" and exits 0 once
// the level is above 0.05, "unavailable" and exits 3 when there is no input to preview; the
// caller's deadline ends a preview that never hears anything.
//   vq-microphone-preview-probe
#include "recording/audio/RecordingAudioMeter.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    vq::recording::RecordingAudioMeter meter;
    meter.startMicrophonePreview();
    if (!meter.microphonePreviewRunning()) {
        std::printf("unavailable\n");
        return 3;
    }
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const double level = meter.levels().second;
        std::printf("level %.3f\n", level);
        std::fflush(stdout);
        if (level > 0.05) {
            std::printf("heard\n");
            meter.stopMicrophonePreview();
            std::printf("stopped level %.3f\n", meter.levels().second);
            app.exit(meter.levels().second == 0.0 ? 0 : 1);
        }
    });
    poll.start(50);
    return app.exec();
}
