// Joins segment files the way a finished recording is saved: vq-merge-segments OUTPUT SEGMENT...
#include "recording/RecordingFiles.h"

#include "foundation/PirkError.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

// Takes the first argument as the output and hands the rest, in command-line order, to
// mergeRecordingSegments; a single segment is accepted. Returns 2 on too few arguments, 1 with the
// error's text on stderr when the merge throws, and 0 otherwise.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: vq-merge-segments OUTPUT SEGMENT...\n");
        return 2;
    }
    const QString output = arguments.takeFirst();
    try {
        vq::recording::mergeRecordingSegments(arguments, output);
    } catch (const vq::foundation::PirkError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
