#pragma once

#include <QPointer>

namespace vq::support {
class ProductAboutController;
class ProductHelpController;
class BugFeedbackController;
} // namespace vq::support

namespace vq::app {

class SettingsActions;
class ShellPeers;
class ShortcutManager;
class UpdateWiring;

// The help and About windows: at most one of each, brought to the front when asked again, and
// forgotten when they close. The About window's buttons reach the update check and the links.
class SupportWindows final {
public:
    SupportWindows(ShellPeers& peers, SettingsActions& settings, ShortcutManager& shortcuts,
                   UpdateWiring& updateWiring);
    ~SupportWindows();

    // A new help window with the shortcuts and folders of this moment; an open one closes first.
    void showHelp();
    // The About window, built once and refreshed, placed and raised when asked again.
    void showAbout();
    // The feedback form: one at a time; an open one is brought to the front with its content.
    void showFeedback();
    // The update check started or ended: the About window's check button follows.
    void updateCheckingChanged(bool checking);
    void contactSupport();

    support::ProductAboutController* about() const;
    support::ProductHelpController* help() const;
    support::BugFeedbackController* feedback() const;

private:
    // Folds a revealed shelf away first: it would cover the window coming up.
    void clearShelfAway();
    bool automaticChecks() const;
    bool checking() const;

    ShellPeers& m_peers;
    SettingsActions& m_settings;
    ShortcutManager& m_shortcuts;
    UpdateWiring& m_updateWiring;
    QPointer<support::ProductAboutController> m_about;
    QPointer<support::ProductHelpController> m_help;
    QPointer<support::BugFeedbackController> m_feedback;
};

} // namespace vq::app
