#include "app/IslandShowcase.h"

#include "app/AppLog.h"
#include "app/ColorSampling.h"
#include "app/IslandWiring.h"
#include "app/ShellPeers.h"
#include "foundation/Localized.h"
#include "foundation/ScreenLookup.h"
#include "foundation/Weakly.h"
#include "island/IslandController.h"
#include "platform/Clock.h"
#include "platform/Screens.h"
#include "platform/Services.h"

namespace vq::app {

namespace {

// Shorter than the quickest toast dismissal (1.45 s), so the state never goes away.
constexpr double kRenewInterval = 1.0;

} // namespace

QStringList islandShowcaseStates()
{
    return {QStringLiteral("toast"), QStringLiteral("copied-color")};
}

bool showIslandShowcase(ShellPeers& peers, ColorSampling& colors, const QString& state)
{
    if (!islandShowcaseStates().contains(state) || !peers.island()) {
        return false;
    }
    const platform::ScreenRef screen =
        foundation::screenContaining(platform::service<platform::Screens>().mouseLocation());
    std::function<void()> show;
    if (state == QLatin1String("toast")) {
        show = [&peers, screen] {
            if (IslandPort* island = peers.island()) {
                island->showToast(foundation::localized(QStringLiteral("已复制")), QStringLiteral("doc.on.doc"),
                                  screen);
            }
        };
    } else {
        // As a colour pick leaves it: the colour copied as HEX; a click on the toast cycles on.
        colors.setLast({island::SampleColor::fromRGBA(0x34, 0x78, 0xF6), island::ColorCopyFormat::hex, screen});
        show = [&peers, &colors] {
            const auto& last = colors.last();
            if (IslandPort* island = peers.island(); island && last) {
                island->showCopiedColorToast(last->color, last->format, last->screen);
            }
        };
    }
    show();
    // Renewed while the island lives.
    platform::service<platform::Clock>().every(
        kRenewInterval,
        foundation::weakly(peers.islandWiring()->controller(), [show](island::IslandController&) { show(); }));
    qCInfo(lcApp).noquote() << "island showing" << state;
    return true;
}

} // namespace vq::app
