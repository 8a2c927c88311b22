#include "app/ProgramEntry.h"

#include "app/AppLog.h"
#include "app/PirkApp.h"
#include "app/TerminationSignals.h"
#include "platform/InstanceChannel.h"
#include "platform/Services.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>

namespace vq {

namespace {

void printError(const QString& text)
{
    std::fprintf(stderr, "vorquell: %s\n", qPrintable(text));
}

} // namespace

int runProgram(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vorquell"));
    QApplication::setApplicationVersion(QStringLiteral(VORQUELL_VERSION));
    // A tray program: closing its last window never ends it.
    QApplication::setQuitOnLastWindowClosed(false);

    QStringList files;
    const QStringList arguments = QApplication::arguments().mid(1);
    for (const QString& argument : arguments) {
        if (argument == QLatin1String("--version")) {
            std::printf("Vorquell %s\n", VORQUELL_VERSION);
            return 0;
        }
        if (argument.startsWith('-')) {
            printError(QStringLiteral("unknown option %1 (usage: vorquell [image files...])").arg(argument));
            return 2;
        }
        files.append(QFileInfo(argument).absoluteFilePath());
    }

    auto& channel = platform::service<platform::InstanceChannel>();
    switch (channel.claim()) {
    case platform::InstanceChannel::Claim::heldByOther: {
        platform::InstanceRequest request;
        if (!files.isEmpty()) {
            request = {platform::InstanceRequest::Command::openFiles, files};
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
    case platform::InstanceChannel::Claim::failed:
        qCWarning(lcApp) << "single-instance channel unavailable; running without it";
        break;
    case platform::InstanceChannel::Claim::claimed:
        break;
    }

    PirkApp delegate;
    channel.onRequest = [&delegate](const platform::InstanceRequest& request) {
        return delegate.handleInstanceRequest(request);
    };
    TerminationSignals terminationSignals;
    QObject::connect(&terminationSignals, &TerminationSignals::received, &delegate, &PirkApp::quit);
    QObject::connect(&delegate, &PirkApp::terminated, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    // A session manager that ends the program directly still gets the last clean-up.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate, &PirkApp::willTerminate);
    QTimer::singleShot(0, &delegate, [&delegate, files] { delegate.launch(files); });
    const int status = QApplication::exec();
    channel.onRequest = nullptr;
    return status;
}

} // namespace vq
