// Plays feedback events through the program's feedback path and waits until they have been heard.
//   vq_play_feedback <event index> [...]   (0 = capture, in the order of FeedbackEvent)
//   vq_play_feedback --burst                five different events at once: the oldest is stopped
// Exits 0 when every sound started and finished, 1 when a sound did not start or never ended.
#include "foundation/AppFeedback.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    vq::foundation::AppFeedback& feedback = vq::foundation::AppFeedback::shared();
    const auto waitForSilence = [&feedback] {
        QDeadlineTimer deadline(30'000);
        while (feedback.isSounding() && !deadline.hasExpired()) {
            QThread::msleep(5);
        }
        return !feedback.isSounding();
    };
    if (app.arguments().value(1) == "--burst") {
        for (size_t index = 0; index < 5; ++index) {
            feedback.play(vq::foundation::allFeedbackEvents[index]);
        }
        if (feedback.activePlayerCount() != 4 || !waitForSilence()) {
            std::fprintf(stderr, "vq_play_feedback: the burst did not keep four sounds and end\n");
            return 1;
        }
        return 0;
    }
    for (const QString& argument : app.arguments().mid(1)) {
        bool ok = false;
        const int index = argument.toInt(&ok);
        if (!ok || index < 0 || index >= static_cast<int>(vq::foundation::allFeedbackEvents.size())) {
            std::fprintf(stderr, "vq_play_feedback: no event %s\n", qPrintable(argument));
            return 2;
        }
        feedback.play(vq::foundation::allFeedbackEvents[static_cast<size_t>(index)]);
        if (!feedback.isSounding()) {
            std::fprintf(stderr, "vq_play_feedback: event %d did not start a sound\n", index);
            return 1;
        }
        if (!waitForSilence()) {
            std::fprintf(stderr, "vq_play_feedback: event %d never finished\n", index);
            return 1;
        }
        // Let the repeat interval pass before the next event.
        QThread::msleep(150);
    }
    return 0;
}
