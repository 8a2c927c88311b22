// Reveal in the file manager over the session bus, end to end:
//   vq-reveal-probe serve          stands in for the file manager: registers
//                                  org.freedesktop.FileManager1, prints "ready", then one
//                                  "shown URI..." line per ShowItems call
//   vq-reveal-probe reveal PATH    reveals PATH through the platform's workspace, prints "revealed"
//                                  or "refused"
#include "platform/DesktopWorkspace.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QObject>
#include <QStringList>

#include <cstdio>

namespace {

class FileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public Q_SLOTS:
    void ShowItems(const QStringList& uris, const QString& startupId)
    {
        Q_UNUSED(startupId);
        std::printf("shown %s\n", uris.join(u' ').toUtf8().constData());
        std::fflush(stdout);
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 2 && args[1] == QStringLiteral("serve")) {
        FileManager manager;
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager,
                                QDBusConnection::ExportAllSlots)
            || !bus.registerService(QStringLiteral("org.freedesktop.FileManager1"))) {
            std::printf("could not register\n");
            return 1;
        }
        std::printf("ready\n");
        std::fflush(stdout);
        return app.exec();
    }
    if (args.size() == 3 && args[1] == QStringLiteral("reveal")) {
        vq::platform::DesktopWorkspace workspace;
        std::printf("%s\n", workspace.reveal(args[2]) ? "revealed" : "refused");
        return 0;
    }
    std::fprintf(stderr, "usage: vq-reveal-probe serve | reveal PATH\n");
    return 2;
}

#include "RevealProbe.moc"
