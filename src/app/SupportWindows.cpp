/*
 * Opens the help, About and feedback windows on request and connects them to the settings, the
 * update check, the shelf and the desktop. Each window deletes itself on close and is tracked by a
 * QPointer, so null means there is none and the next request builds one. Opening folds the shelf
 * away first, then reuses the existing window or, for help, replaces it. The shelf and the update
 * controller can be absent, so they are looked up at the moment of use and tested for null.
 */
#include "app/SupportWindows.h"

#include "app/AppLog.h"
#include "app/SaveFolderChoice.h"
#include "app/SettingsActions.h"
#include "app/ShellPeers.h"
#include "app/UpdateWiring.h"
#include "app/shortcuts/ShortcutActions.h"
#include "app/shortcuts/ShortcutManager.h"
#include "foundation/AppFeedback.h"
#include "foundation/Localized.h"
#include "foundation/StandardDefaults.h"
#include "platform/Clipboard.h"
#include "platform/Services.h"
#include "platform/Workspace.h"
#include "shelf/import/ImageDecode.h"
#include "support/SupportAppearance.h"
#include "support/SupportProduct.h"
#include "support/SupportSettings.h"
#include "support/UpdateController.h"
#include "support/about/AboutTactileButton.h"
#include "support/about/ProductAboutController.h"
#include "support/feedback/BugFeedbackController.h"
#include "support/help/ProductHelpController.h"

#include <QPlainTextEdit>
#include <QPointer>

namespace vq::app {

namespace {

// Showing alone does not lift a window that is already visible but covered, so raising and
// activating follow.
void bringToFront(QWidget* window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

SupportWindows::SupportWindows(ShellPeers& peers, SettingsActions& settings, ShortcutManager& shortcuts,
                               UpdateWiring& updateWiring)
    : m_peers(peers), m_settings(settings), m_shortcuts(shortcuts), m_updateWiring(updateWiring)
{
}

// The windows' handlers capture this object, so the windows must not outlive it. Deleting them
// here also ends their connections; a window already closed and deleted has left a null pointer,
// and deleting null does nothing.
SupportWindows::~SupportWindows()
{
    delete m_about.data();
    delete m_help.data();
    delete m_feedback.data();
}

support::ProductAboutController* SupportWindows::about() const
{
    return m_about.data();
}

support::ProductHelpController* SupportWindows::help() const
{
    return m_help.data();
}

support::BugFeedbackController* SupportWindows::feedback() const
{
    return m_feedback.data();
}

// The controller's own state wins while there is one; before that the stored preference answers,
// so the About checkbox has a value to show either way.
bool SupportWindows::automaticChecks() const
{
    const support::UpdateController* updates = m_updateWiring.updates();
    return updates
        ? updates->automaticChecksEnabled()
        : platform::readSetting(foundation::standardDefaults(), support::SupportSettings::automaticUpdateChecks);
}

bool SupportWindows::checking() const
{
    const support::UpdateController* updates = m_updateWiring.updates();
    return updates && updates->checking();
}

void SupportWindows::clearShelfAway()
{
    if (ShelfPort* shelf = m_peers.shelf()) {
        shelf->clearAway();
    }
}

void SupportWindows::showHelp()
{
    clearShelfAway();
    // The shortcut rows and folder names go in through the constructor, so an open window is
    // replaced rather than updated.
    if (m_help) {
        // With WA_DeleteOnClose the deletion is deferred to the event loop, so m_help is still
        // valid on the next line, and a repeated deleteLater is harmless.
        m_help->close();
        m_help->deleteLater();
    }
    support::HelpShortcutRows rows;
    const ShortcutBindings& bindings = m_shortcuts.bindings();
    const QStringList& titles = shortcutActionTitles();
    for (int i = 0; i < titles.size(); ++i) {
        QString keys;
        // Titles and bindings are matched by index. A title past the end of the bindings keeps an
        // empty key text, while a binding that exists but is unset reads as "not set": with 10
        // titles and 9 bindings, the row at index 9 stays blank.
        if (i < bindings.size()) {
            keys = bindings.at(i) ? bindings.at(i)->displayText() : foundation::localized("未设置");
        }
        rows.append({titles.at(i), keys});
    }
    const platform::Preferences& preferences = foundation::standardDefaults();
    m_help = new support::ProductHelpController(rows, saveFolderName(SaveFolderKind::screenshots(), preferences),
                                                saveFolderName(SaveFolderKind::recordings(), preferences));
    m_help->setAttribute(Qt::WA_DeleteOnClose);
    bringToFront(m_help);
    qCInfo(lcApp) << "help window shown";
}

void SupportWindows::showAbout()
{
    clearShelfAway();
    if (m_about) {
        // The appearance preference, the checkbox and the check state may have changed since the
        // window was built, so all are renewed before it is raised. Returning early also keeps the
        // signals below from being connected a second time, which would run each handler twice.
        support::applyWindowAppearancePreference(m_about, [about = m_about] { about->applyAppearanceColors(); });
        m_about->setAutomaticChecks(automaticChecks());
        m_about->setCheckingUpdates(checking());
        m_about->positionOnMouseScreen();
        bringToFront(m_about);
        qCInfo(lcApp) << "about window raised";
        return;
    }
    m_about = new support::ProductAboutController(automaticChecks(), checking());
    m_about->setAttribute(Qt::WA_DeleteOnClose);
    // The window is heard with itself as context: it goes before these windows' owner does.
    using About = support::ProductAboutController;
    About* about = m_about;
    QObject::connect(about, &About::automaticChecksToggled, about,
                     [this](bool on) { m_settings.setAutomaticUpdateChecks(on); });
    QObject::connect(about, &About::checkUpdatesRequested, about, [this] {
        foundation::AppFeedback::shared().play(foundation::FeedbackEvent::tap);
        // Without an update controller the click gives its feedback sound or tap and starts
        // nothing.
        if (support::UpdateController* updates = m_updateWiring.updates()) {
            updates->checkNow(true);
        }
    });
    QObject::connect(about, &About::feedbackRequested, about, [this] {
        foundation::AppFeedback::shared().play(foundation::FeedbackEvent::tap);
        // Closing the sender from its own handler works because WA_DeleteOnClose defers the
        // deletion until control is back in the event loop.
        if (m_about) {
            m_about->close();
        }
        showFeedback();
    });
    QObject::connect(about, &About::websiteRequested, about, [] {
        foundation::AppFeedback::shared().play(foundation::FeedbackEvent::tap);
        platform::service<platform::Workspace>().openUrl(support::productWebsiteURL());
    });
    // contactSupport plays the tap itself, so this handler does not.
    QObject::connect(about, &About::contactSupportRequested, about, [this] { contactSupport(); });
    bringToFront(m_about);
    const QWidget* feedback = m_about->feedbackButton();
    // The logged position is relative to the About window, not to the screen.
    const QPoint at = feedback->mapTo(m_about.data(), QPoint(0, 0));
    qCInfo(lcApp) << "about window shown; feedback button at" << at.x() << at.y() << feedback->width()
                  << feedback->height();
}

void SupportWindows::showFeedback()
{
    clearShelfAway();
    // An open form is kept, not rebuilt, so that what has been typed survives; only its appearance
    // is renewed.
    if (m_feedback) {
        support::applyWindowAppearancePreference(m_feedback, [form = m_feedback] { form->applyAppearance(); });
        bringToFront(m_feedback);
        return;
    }
    m_feedback = new support::BugFeedbackController();
    m_feedback->setAttribute(Qt::WA_DeleteOnClose);
    // The form is the connection's context, so the handler goes when the form does. Without a
    // shelf the message is not displayed.
    QObject::connect(m_feedback, &support::BugFeedbackController::submitted, m_feedback,
                     [this](const QString& message) {
                         if (ShelfPort* shelf = m_peers.shelf()) {
                             shelf->reveal(2.8);
                             shelf->showStatus(message, 2.6);
                         }
                     });
    // Attached images decode as every outside image does: its formats, bounds and orientation.
    m_feedback->attachments().decoder = {shelf::decodedImageSize, shelf::decodeImageDataFitting};
    // The provider is installed only if a shelf exists now, but it looks the shelf up again on
    // each call, so a shelf gone in the meantime yields a null image instead of a dangling
    // pointer.
    if (m_peers.shelf()) {
        // An image only: a file's or folder's poster is no picture of the program's.
        m_feedback->setLatestShelfImageProvider([this]() -> QImage {
            const ShelfPort* shelf = m_peers.shelf();
            return shelf ? shelf->latestImage() : QImage();
        });
    }
    // Comes after the decoder and the image provider are set, so the refresh can use both.
    m_feedback->refreshAttachments();
    bringToFront(m_feedback);
    m_feedback->messageView()->setFocus();
    qCInfo(lcApp) << "feedback form shown";
}

void SupportWindows::contactSupport()
{
    foundation::AppFeedback::shared().play(foundation::FeedbackEvent::tap);
    const QString address = support::supportMailAddress();
    // The address is captured by value, so the callback does not depend on this function's locals.
    platform::service<platform::Workspace>().openUrlReporting(support::supportMailURL(), [this, address](bool opened) {
        if (opened) {
            return;
        }
        // No mail program: the address goes on the clipboard and the shelf says so.
        qCInfo(lcApp) << "the support mail link could not be opened; copying the address";
        // A failed write ends here, so the shelf never claims that an address was copied when it
        // was not.
        if (!platform::service<platform::Clipboard>().write(QStringLiteral("text/plain"), address.toUtf8())) {
            qCWarning(lcApp) << "the support address could not be put on the clipboard";
            return;
        }
        if (ShelfPort* shelf = m_peers.shelf()) {
            shelf->reveal(2.6);
            shelf->showStatus(foundation::localized("已复制联系邮箱：{0}", {address}), 2.6);
        }
    });
}

void SupportWindows::updateCheckingChanged(bool checking)
{
    if (m_about) {
        m_about->setCheckingUpdates(checking);
    }
}

} // namespace vq::app
