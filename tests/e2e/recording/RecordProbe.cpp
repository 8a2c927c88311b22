// Records the primary screen through the real capture stream: begin, a run, pause, resume, a
// second run, stop. Prints each phase as it is entered, the length of each run as the program
// measured it, and the saved file. Exits 0 once the recording is saved.
//   vq-record-probe SECONDS [--silent] [--single] [--quality=1080p30|2k60|4k60] [--stop-file=PATH]
//                   [--pause-file=PATH]
// --single records one run without a pause (the benchmark's mode); --stop-file makes the last run
// last until that file exists instead of SECONDS; --pause-file does the same for the first run.
#include "foundation/SaveFolders.h"
#include "foundation/ScreenLookup.h"
#include "foundation/StandardDefaults.h"
#include "platform/Preferences.h"
#include "recording/RegionRecorder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <cstdio>

using namespace vq;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const double runSeconds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toDouble() : 1.0;
    const QStringList arguments = app.arguments();
    const bool audio = !arguments.contains(QStringLiteral("--silent"));
    const bool single = arguments.contains(QStringLiteral("--single"));
    recording::RecordingQuality quality = recording::RecordingQuality::fullHD1080p30;
    QString stopFile;
    QString pauseFile;
    for (const QString& argument : arguments) {
        if (argument.startsWith(QLatin1String("--quality="))) {
            foundation::standardDefaults().setValue(recording::kRecordingQualityKey, argument.mid(10));
            quality = recording::recordingQualitySetting(foundation::standardDefaults());
        } else if (argument.startsWith(QLatin1String("--pause-file="))) {
            pauseFile = argument.mid(13);
        } else if (argument.startsWith(QLatin1String("--stop-file="))) {
            stopFile = argument.mid(12);
        }
    }
    platform::ScreenRef screen = foundation::screenContaining(QPointF(1, 1));
    if (!screen) {
        std::fprintf(stderr, "no screen\n");
        return 2;
    }
    foundation::standardDefaults().setValue(recording::kRecordingSystemAudioKey, audio);
    foundation::standardDefaults().setValue(recording::kRecordingMicrophoneKey, audio);
    recording::RegionRecorder::Options options;
    options.screen = screen;
    options.destination = foundation::recordingFolderURL(foundation::standardDefaults()).toLocalFile();
    options.quality = quality;
    options.captureRect = QRectF(QPointF(0, 0), screen->frame.size());
    options.fullScreen = true;
    recording::RegionRecorder recorder(options);
    std::printf("switches audio=%d microphone=%d\n", recorder.systemAudio(), recorder.microphone());

    // run: from the started notification to the pause or stop, as the recorder counts it; span: from
    // the start request to the pause or stop, the most a segment can hold.
    QElapsedTimer run;
    QElapsedTimer span;
    int runs = 0;
    QObject::connect(&recorder, &recording::RegionRecorder::phaseChanged, [&](recording::RecordingPhase phase) {
        std::printf("phase %d\n", int(phase));
        std::fflush(stdout);
        if (phase == recording::RecordingPhase::starting || phase == recording::RecordingPhase::resuming) {
            span.start();
        }
        if (phase == recording::RecordingPhase::recording) {
            run.start();
            ++runs;
            const bool last = runs > 1 || single;
            const QString until = last ? stopFile : pauseFile;
            if (!until.isEmpty()) {
                auto* watch = new QTimer(&recorder);
                QObject::connect(watch, &QTimer::timeout, &recorder, [&recorder, watch, until, last] {
                    if (QFile::exists(until)) {
                        watch->stop();
                        last ? recorder.stop() : recorder.pause();
                    }
                });
                watch->start(20);
                return;
            }
            QTimer::singleShot(int(runSeconds * 1000), &recorder, [&recorder, last] {
                if (last) {
                    recorder.stop();
                } else {
                    recorder.pause();
                }
            });
        } else if ((phase == recording::RecordingPhase::pausing || phase == recording::RecordingPhase::saving)
                   && run.isValid()) {
            std::printf("run %.3f\n", run.nsecsElapsed() / 1e9);
            std::printf("span %.3f\n", span.nsecsElapsed() / 1e9);
            run.invalidate();
        } else if (phase == recording::RecordingPhase::paused) {
            recorder.resume();
        }
    });
    int result = 1;
    QObject::connect(&recorder, &recording::RegionRecorder::finished, &recorder,
                     [&](std::optional<QString> file, std::optional<QString> message) {
                         if (file) {
                             std::printf("saved %s\n", qPrintable(*file));
                             result = 0;
                         } else {
                             std::printf("failed %s\n", qPrintable(message.value_or(QStringLiteral("(no message)"))));
                         }
                         std::fflush(stdout);
                         QTimer::singleShot(0, &app, &QApplication::quit);
                     });
    recorder.begin();
    app.exec();
    return result;
}
