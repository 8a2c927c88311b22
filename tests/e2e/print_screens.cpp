// Prints what the screens service reports, one line per screen, for the end-to-end tests:
//   screen <index> name=<name> id=<display id> frame=<x>,<y>,<w>x<h> visible=... scale=<s> notch=<kind>
// Frames are in the program's y-up global space. Then one line per probe point given as "x,y":
//   at <x>,<y> <name of screenContaining>
#include "foundation/DisplaySnapshot.h"
#include "foundation/NotchGeometry.h"
#include "foundation/ScreenLookup.h"
#include "platform/Screens.h"
#include "platform/Services.h"

#include <QGuiApplication>
#include <QTextStream>

namespace {

QString rect(const QRectF& r)
{
    return QStringLiteral("%1,%2,%3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

const char* kindName(vq::NotchKind kind)
{
    switch (kind) {
    case vq::NotchKind::notch: return "notch";
    case vq::NotchKind::oversizedNotch: return "oversizedNotch";
    case vq::NotchKind::none: return "none";
    case vq::NotchKind::insetOnly: return "insetOnly";
    }
    return "?";
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    const auto screens = vq::platform::service<vq::platform::Screens>().screens();
    out << "screens " << screens.size() << "\n";
    for (qsizetype i = 0; i < screens.size(); ++i) {
        const auto& s = screens[i];
        out << "screen " << i << " name=" << s->name << " id=" << vq::screenDisplayID(s) << " frame=" << rect(s->frame)
            << " visible=" << rect(s->visibleFrame) << " scale=" << s->backingScaleFactor
            << " notch=" << kindName(vq::notchGeometry(s).kind) << "\n";
    }
    out << "primaryHeight " << vq::primaryScreenHeight(0) << "\n";
    const auto snapshots = vq::displaySnapshots();
    out << "snapshots";
    for (const auto& snapshot : snapshots) {
        out << " " << snapshot.displayID;
    }
    out << "\n";
    for (const QString& probe : app.arguments().mid(1)) {
        const QStringList xy = probe.split(',');
        const auto screen = vq::screenContaining(QPointF(xy.value(0).toDouble(), xy.value(1).toDouble()));
        out << "at " << probe << " " << (screen ? screen->name : QStringLiteral("-")) << "\n";
    }
    return 0;
}
