/*
 * Hands links, files and mail drafts to desktop tools and a D-Bus service. Three of the methods
 * answer on return, and their true means that the request was taken, not that the user sees a
 * result. openUrlReporting answers for a local path later, through its callback, when xdg-open
 * ends or ten seconds have passed, so it needs a running event loop. The factory at the end
 * chooses between this workspace and the fake one.
 */
#include "platform/DesktopWorkspace.h"

#include "platform/FakeWorkspace.h"
#include "platform/PlatformLog.h"
#include "platform/Services.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <QUuid>

#include <memory>

namespace vq::platform {

bool DesktopWorkspace::openUrl(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

void DesktopWorkspace::openUrlReporting(const QUrl& url, std::function<void(bool opened)> done)
{
    // Only local paths get a process of their own. For other URLs done runs before this method
    // returns, so a caller must cope with both orders.
    if (!url.isLocalFile()) {
        done(openUrl(url));
        return;
    }
    auto* process = new QProcess;
    // Shared by the handlers and the timer: whoever comes first takes the callback and leaves null
    // behind, so done runs at most once.
    auto finish = std::make_shared<std::function<void(bool)>>(std::move(done));
    const auto report = [process, finish](bool opened) {
        if (*finish) {
            auto callback = std::exchange(*finish, nullptr);
            callback(opened);
        }
        // Deferred because this runs inside a signal of the process. The deletion also cancels the
        // timer below, whose context object is the process.
        process->deleteLater();
    };
    QObject::connect(process, &QProcess::errorOccurred, process, [process, report](QProcess::ProcessError error) {
        // A failed start is never followed by finished, so it is reported here. A crash raises
        // both signals and is left to the finished handler.
        if (error == QProcess::FailedToStart) {
            qCWarning(lcPlatform) << "xdg-open did not start:" << process->errorString();
            report(false);
        }
    });
    QObject::connect(process, &QProcess::finished, process, [process, report](int code, QProcess::ExitStatus status) {
        const bool opened = status == QProcess::NormalExit && code == 0;
        if (!opened) {
            qCWarning(lcPlatform) << "xdg-open failed with" << code << process->readAllStandardError().left(500);
        }
        report(opened);
    });
    // A handler that keeps running has opened the folder; stop waiting for it, let it run.
    QTimer::singleShot(10'000, process, [process, finish] {
        if (*finish) {
            auto callback = std::exchange(*finish, nullptr);
            callback(true);
            // From here on a late exit code must neither be logged nor reported; the one
            // connection made below just frees the process.
            process->disconnect();
            process->setParent(nullptr);
            QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        }
    });
    process->setProcessChannelMode(QProcess::SeparateChannels);
    // Started last, so that the handlers are in place even if the start fails at once.
    process->start(QStringLiteral("xdg-open"), {url.toLocalFile()});
}

bool DesktopWorkspace::reveal(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists()) {
        return false;
    }
    const QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString service = QStringLiteral("org.freedesktop.FileManager1");
    if (bus.isConnected() && bus.interface()) {
        const auto registered = bus.interface()->isServiceRegistered(service);
        const auto activatable = bus.interface()->activatableServiceNames();
        // A service that is not running but activatable will do, since the bus starts it when the
        // call arrives.
        if ((registered.isValid() && registered.value())
            || (activatable.isValid() && activatable.value().contains(service))) {
            QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/FileManager1"),
                                                               service, QStringLiteral("ShowItems"));
            call << QStringList{url.toString(QUrl::FullyEncoded)} << QUuid::createUuid().toString(QUuid::WithoutBraces);
            // Blocks the calling thread for up to 3000 ms. A timeout arrives as an error message
            // and so ends in the folder fallback below.
            const QDBusMessage reply = bus.call(call, QDBus::Block, 3000);
            if (reply.type() == QDBusMessage::ReplyMessage) {
                return true;
            }
            qCWarning(lcPlatform) << "file manager refused ShowItems:" << reply.errorMessage();
        }
    }
    // No file manager service: open the folder that holds the item.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absolutePath()));
}

bool DesktopWorkspace::composeMail(const QString& attachmentPath)
{
    if (!QFileInfo(attachmentPath).isFile()) {
        return false;
    }
    // The path is one argument of its own, never part of a command line.
    if (!QProcess::startDetached(QStringLiteral("xdg-email"), {QStringLiteral("--attach"), attachmentPath})) {
        qCWarning(lcPlatform) << "xdg-email did not start";
        return false;
    }
    // The process is detached, so only its start is known here, not whether a mail window
    // appeared.
    return true;
}

template <>
std::shared_ptr<Workspace> makeDefaultService<Workspace>()
{
    if (useFakes()) {
        return std::make_shared<FakeWorkspace>();
    }
    return std::make_shared<DesktopWorkspace>();
}

} // namespace vq::platform
