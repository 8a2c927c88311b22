// Prints what the screens service reports, one line per screen, for the end-to-end tests:
//   screen <index> name=<name> id=<display id> frame=<x>,<y>,<w>x<h> visible=... scale=<s> notch=<kind>
// Frames are in the program's y-up global space. Then one line per probe point given as "x,y":
//   at <x>,<y> <name of screenContaining>
// With --change <shell command> --follow <name>: keeps the named screen, runs the command (which
// changes the display configuration) detached, waits until that screen's frame has changed and
// prints what the kept, now stale, screen resolves to:
//   resolved name=<name> frame=<x>,<y>,<w>x<h> sameObject=<0|1> snapshotsChanged=<0|1>
#include "foundation/DisplaySnapshot.h"
#include "foundation/NotchGeometry.h"
#include "foundation/ScreenLookup.h"
#include "platform/Screens.h"
#include "platform/Services.h"

#include <QCommandLineParser>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTextStream>
#include <QThread>

namespace {

QString rect(const QRectF& r)
{
    return QStringLiteral("%1,%2,%3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

const char* kindName(vq::foundation::NotchKind kind)
{
    switch (kind) {
    case vq::foundation::NotchKind::notch:
        return "notch";
    case vq::foundation::NotchKind::oversizedNotch:
        return "oversizedNotch";
    case vq::foundation::NotchKind::none:
        return "none";
    case vq::foundation::NotchKind::insetOnly:
        return "insetOnly";
    }
    return "?";
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption change("change", "command that changes the displays", "command");
    const QCommandLineOption follow("follow", "screen to find again after the change", "name");
    parser.addOptions({change, follow});
    parser.addPositionalArgument("probes", "points x,y");
    parser.process(app);

    QTextStream out(stdout);
    auto& service = vq::platform::service<vq::platform::Screens>();
    const auto screens = service.screens();
    out << "screens " << screens.size() << "\n";
    for (qsizetype i = 0; i < screens.size(); ++i) {
        const auto& s = screens[i];
        out << "screen " << i << " name=" << s->name << " id=" << vq::foundation::screenDisplayID(s)
            << " frame=" << rect(s->frame) << " visible=" << rect(s->visibleFrame) << " scale=" << s->backingScaleFactor
            << " notch=" << kindName(vq::foundation::notchGeometry(s).kind) << "\n";
    }
    out << "primaryHeight " << vq::foundation::primaryScreenHeight(0) << "\n";
    const auto snapshots = vq::foundation::displaySnapshots();
    out << "snapshots";
    for (const auto& snapshot : snapshots) {
        out << " " << snapshot.displayID;
    }
    out << "\n";
    for (const QString& probe : parser.positionalArguments()) {
        const QStringList xy = probe.split(',');
        const auto screen = vq::foundation::screenContaining(QPointF(xy.value(0).toDouble(), xy.value(1).toDouble()));
        out << "at " << probe << " " << (screen ? screen->name : QStringLiteral("-")) << "\n";
    }
    if (!parser.isSet(change)) {
        return 0;
    }
    vq::platform::ScreenRef kept;
    for (const auto& screen : screens) {
        if (screen->name == parser.value(follow)) {
            kept = screen;
        }
    }
    if (!kept) {
        out << "no screen named " << parser.value(follow) << "\n";
        return 1;
    }
    out.flush();
    // Detached: a command that holds the new configuration may outlive this program.
    if (!QProcess::startDetached("sh", {"-c", parser.value(change)})) {
        out << "cannot run the change\n";
        return 1;
    }
    const auto changed = [&] {
        for (const auto& screen : service.screens()) {
            if (screen->name == kept->name && screen->frame != kept->frame) {
                return true;
            }
        }
        return false;
    };
    QDeadlineTimer deadline(60'000); // generous: xrandr and the X server can be slow on a loaded machine
    while (!changed() && !deadline.hasExpired()) {
        app.processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
    const vq::platform::ScreenRef resolved = vq::foundation::resolveScreen(kept);
    out << "resolved name=" << (resolved ? resolved->name : QStringLiteral("-"))
        << " frame=" << (resolved ? rect(resolved->frame) : QStringLiteral("-")) << " sameObject=" << (resolved == kept)
        << " snapshotsChanged=" << (vq::foundation::displaySnapshots() != snapshots) << "\n";
    return 0;
}
