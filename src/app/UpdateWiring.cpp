/*
 * Builds the update controller from the chosen feed, sends its news to the status item's badge and
 * the About window, and shows the release alert on request. Until create() has run there is no
 * controller, and presenting a release does nothing.
 */
#include "app/UpdateWiring.h"

#include "app/AppLog.h"
#include "app/StatusMenu.h"
#include "app/SupportWindows.h"
#include "app/ShellSettings.h"
#include "foundation/StandardDefaults.h"
#include "foundation/Weakly.h"
#include "platform/Clock.h"
#include "platform/Services.h"
#include "support/UpdateController.h"

#include <QUrl>

namespace vq::app {

UpdateWiring::UpdateWiring(StatusMenu& menu, SupportWindows& supportWindows)
    : m_menu(menu), m_supportWindows(supportWindows)
{
}

// Defined here because the header only forward-declares UpdateController, and unique_ptr needs the
// complete type to delete it.
UpdateWiring::~UpdateWiring() = default;

void UpdateWiring::create()
{
    // A feed address in the preferences replaces the build's own; both are checked alike.
    const QString configured = platform::readSetting(foundation::standardDefaults(), ShellSettings::updateFeedURL);
    // An empty preference selects the build's feed. A refused one does not fall back to it: the
    // controller is then made without a feed.
    auto feed = support::UpdateFeed::make(configured.isEmpty() ? support::bundleUpdateFeedURLString()
                                                               : std::optional<QString>(configured));
    if (!configured.isEmpty() && !feed) {
        // Said without what may be secret in it: a password, a query's token.
        const QUrl address(configured);
        qCWarning(lcApp) << "update feed address in the preferences refused:"
                         << (address.isValid()
                                 ? address.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment)
                                 : QStringLiteral("(not an address)"));
    }
    m_updates = std::make_unique<support::UpdateController>(std::move(feed));
    // The menu is held weakly, so a late result does not reach a destroyed one. No release clears
    // the version from the badge.
    m_updates->availabilityChanged =
        foundation::weakly(m_menu, [](StatusMenu& menu, const std::optional<support::UpdateRelease>& release) {
            menu.updateStatusItemBadge(release ? std::optional<QString>(release->version) : std::nullopt);
        });
    m_updates->checkingChanged = [this](bool checking) {
        qCDebug(lcApp) << "update check running:" << checking;
        m_supportWindows.updateCheckingChanged(checking);
    };
    // Started last, so both callbacks are in place before the first change can be announced.
    m_updates->start();
}

void UpdateWiring::presentAvailableRelease()
{
    if (m_updates) {
        if (const auto release = m_updates->available()) {
            m_updates->presentReleaseAlert(*release);
        }
    }
}

} // namespace vq::app
