#include "platform/DesktopWorkspace.h"

#include "platform/FakeWorkspace.h"
#include "platform/Services.h"

#include "platform/PlatformLog.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUuid>

namespace vq::platform {

bool DesktopWorkspace::openUrl(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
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
        if ((registered.isValid() && registered.value())
            || (activatable.isValid() && activatable.value().contains(service))) {
            QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/FileManager1"),
                                                               service, QStringLiteral("ShowItems"));
            call << QStringList{url.toString(QUrl::FullyEncoded)} << QUuid::createUuid().toString(QUuid::WithoutBraces);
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

template <>
std::shared_ptr<Workspace> makeDefaultService<Workspace>()
{
    if (useFakes()) {
        return std::make_shared<FakeWorkspace>();
    }
    return std::make_shared<DesktopWorkspace>();
}

} // namespace vq::platform
