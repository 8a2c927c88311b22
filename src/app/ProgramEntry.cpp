#include "app/ProgramEntry.h"

#include "app/AppLog.h"
#include "app/HandedFiles.h"
#include "app/IslandShowcase.h"
#include "app/LoggingDefaults.h"
#include "app/PirkApp.h"
#include "app/ShellTermination.h"
#include "app/TerminationSignals.h"
#include "app/WindowTitleSync.h"
#include "editor/ImageMemory.h"
#include "platform/InstanceChannel.h"
#include "platform/Services.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace vq::app {

namespace {

void printError(const QString& text)
{
    std::fprintf(stderr, "vorquell: %s\n", qPrintable(text));
}

void printUsage()
{
    std::printf("Usage: vorquell [options] [image files...]\n"
                "Screenshots and a shelf for them, in the tray. Files given are hung on the shelf\n"
                "(of the running instance, when there is one).\n\n"
                "Options:\n"
                "  --help                Show this text.\n"
                "  --version             Show the version.\n"
                "  --show-island STATE   Show the island in STATE and keep it shown (for a look at\n"
                "                        it and for tests). STATE: %s.\n",
                qPrintable(islandShowcaseStates().join(QStringLiteral(", "))));
}

} // namespace

int runProgram(int argc, char** argv)
{
    // Answered before any connection to the display, so they work without one.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            printUsage();
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("Vorquell %s\n", VORQUELL_VERSION);
            return 0;
        }
    }
    // Before any thread allocates and before the first image is made: freed full-size bitmaps
    // stay for the next render, in one arena the idle relief can empty.
    editor::keepImageMemoryForReuse();
    applyDefaultLoggingRules();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vorquell"));
    QApplication::setApplicationVersion(QStringLiteral(VORQUELL_VERSION));
    // A tray program: closing its last window never ends it.
    QApplication::setQuitOnLastWindowClosed(false);

    QStringList files;
    QString islandState;
    // QApplication took its own options out of argv: what is left lines up with arguments().
    const QStringList arguments = QApplication::arguments().mid(1);
    if (arguments.size() != argc - 1) {
        printError(QStringLiteral("the command line could not be read"));
        return 2;
    }
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--show-island")) {
            if (i + 1 >= arguments.size() || !islandShowcaseStates().contains(arguments[i + 1])) {
                printError(QStringLiteral("--show-island needs one of: %1")
                               .arg(islandShowcaseStates().join(QStringLiteral(", "))));
                return 2;
            }
            islandState = arguments[++i];
            continue;
        }
        if (argument.startsWith('-')) {
            printError(QStringLiteral("unknown option %1 (see vorquell --help)").arg(argument));
            return 2;
        }
        // The raw bytes: a name that is not UTF-8 does not survive the decoding into arguments.
        QString why;
        const std::optional<QString> path = HandedFiles::usablePath(QByteArray(argv[i + 1]), &why);
        if (!path) {
            printError(QStringLiteral("cannot hang %1 (%2)").arg(argument, why));
            return 1;
        }
        files.append(*path);
    }
    auto& channel = platform::service<platform::InstanceChannel>();
    switch (channel.claim()) {
    case platform::InstanceChannel::Claim::heldByOther: {
        platform::InstanceRequest request;
        if (!files.isEmpty()) {
            // The running instance hangs what it can of the files sent and says how many of all
            // were left out; a staging folder of a file not sent goes now.
            request = platform::filesRequest(files);
            for (const QString& notSent : files.mid(request.files.size())) {
                HandedFiles::release(notSent);
            }
        }
        const auto answer = channel.send(request);
        if (!answer) {
            printError(QStringLiteral("the running instance did not answer"));
            return 1;
        }
        if (!answer->ok) {
            printError(answer->error);
            return 1;
        }
        return 0;
    }
    case platform::InstanceChannel::Claim::failed: {
        // Unguarded, a second start would run beside this one on the same shelf.
        const QString why = channel.claimError();
        qCCritical(lcApp) << "single-instance channel unavailable; not starting:" << why;
        printError(QStringLiteral("cannot make sure only one Vorquell runs (%1); not starting").arg(why));
        return 1;
    }
    case platform::InstanceChannel::Claim::claimed:
        break;
    }

    // Before any window shows: every title reaches the window system readable by name.
    WindowTitleSync titles;
    app.installEventFilter(&titles);
    PirkApp delegate;
    channel.onRequest = [&delegate](const platform::InstanceRequest& request,
                                    const platform::InstanceChannel::Reply& reply) {
        delegate.handleInstanceRequest(request, reply);
    };
    TerminationSignals terminationSignals;
    ShellTermination* termination = &delegate.termination();
    QObject::connect(&terminationSignals, &TerminationSignals::received, termination, &ShellTermination::quit);
    QObject::connect(termination, &ShellTermination::terminated, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    // A session manager that ends the program directly still gets the last clean-up.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, termination, &ShellTermination::willTerminate);
    QTimer::singleShot(0, &delegate, [&delegate, files, islandState] {
        delegate.launch(files);
        if (!islandState.isEmpty()) {
            delegate.showIslandShowcase(islandState);
        }
    });
    const int status = QApplication::exec();
    channel.onRequest = nullptr;
    return status;
}

} // namespace vq::app
