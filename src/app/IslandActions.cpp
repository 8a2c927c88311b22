/*
 * Runs the island's buttons after a capture and on the empty shelf. The id and screen of the
 * announced capture are remembered here, while its image stays with the capture flow and is
 * fetched by id when needed. Annotate, save and share try the shelf first and fall back on that
 * image. Dismissing the captured actions leads back to forgetCapture, so whatever is needed from
 * the remembered capture must be read before the dismissal.
 */
#include "app/IslandActions.h"

#include "app/AppLog.h"
#include "app/CaptureEntry.h"
#include "app/CaptureWiring.h"
#include "capture/CaptureController.h"
#include "app/EditorWiring.h"
#include "app/ShellPorts.h"
#include "editor/output/ShareFile.h"
#include "editor/output/SharePopup.h"
#include "foundation/AppFeedback.h"
#include "foundation/Localized.h"
#include "foundation/PirkError.h"
#include "foundation/SaveFolders.h"
#include "foundation/SaveImage.h"
#include "foundation/ScreenLookup.h"
#include "foundation/StandardDefaults.h"
#include "foundation/Weakly.h"
#include "island/IslandController.h"
#include "platform/PlatformError.h"
#include "skin/menu/MenuRowButton.h"
#include "skin/menu/PirkPopup.h"

namespace vq::app {

IslandActions::IslandActions(CaptureEntry& captures, EditorWiring& editors, std::function<ShelfPort*()> shelf,
                             island::IslandController& island)
    : m_captures(captures), m_editors(editors), m_shelf(std::move(shelf)), m_island(island)
{
    // The wiring is looked up on each call, since there may be none. The id check keeps a newer
    // capture from being handed out under an older one's id; a mismatch gives a null image.
    m_capturedImage = [&captures](const QUuid& id) {
        CaptureWiring* wiring = captures.wiring();
        if (!wiring) {
            return QImage();
        }
        const auto& last = wiring->controller().lastIslandCapture();
        return last && last->id == id ? last->image : QImage();
    };
}

IslandActions::~IslandActions() = default;

void IslandActions::rememberCapture(const QUuid& id, const platform::ScreenRef& screen)
{
    m_captureId = id;
    m_captureScreen = screen;
}

void IslandActions::forgetCapture()
{
    // The capture flow is told to let go of its image too, not just this object. This has to come
    // before the reset below, which loses the id it is told.
    if (CaptureWiring* wiring = m_captures.wiring(); wiring && m_captureId) {
        wiring->controller().forgetIslandCapture(*m_captureId);
    }
    m_captureId.reset();
    m_captureScreen.reset();
}

QImage IslandActions::rememberedImage(const QUuid& id) const
{
    // Null unless the id is the one remembered last, so a late press for an earlier capture gets
    // nothing; an unset id matches no capture, and an empty source is tolerated.
    return m_captureId == id && m_capturedImage ? m_capturedImage(id) : QImage();
}

platform::ScreenRef IslandActions::toastScreen() const
{
    // The capture's screen while it is still there, else the one under the pointer.
    return m_captureScreen ? foundation::resolveScreen(m_captureScreen) : nullptr;
}

void IslandActions::perform(const QUuid& id, Action action, const QRectF& button)
{
    // Resolved before any action runs, because a dismissal resets the remembered screen and a
    // toast shown after it would lose its place.
    const platform::ScreenRef screen = toastScreen();
    qCInfo(lcApp) << "island captured action" << int(action) << id;
    switch (action) {
    case Action::annotate:
        annotate(id);
        return;
    case Action::save:
        save(id, screen);
        return;
    case Action::share:
        share(id, button, screen);
        return;
    case Action::shelf:
        m_island.dismissCapturedActions(true);
        if (ShelfPort* shelf = m_shelf()) {
            shelf->reveal(4.0);
        }
        return;
    }
}

void IslandActions::annotate(const QUuid& id)
{
    // Taken before the dismissal, which forgets the capture.
    const QImage remembered = rememberedImage(id);
    m_island.dismissCapturedActions(true);
    ShelfPort* shelf = m_shelf();
    // The shelf's own item is preferred to the remembered image, which serves only when there is
    // no shelf or the item has left it.
    if (shelf && shelf->hasItem(id)) {
        // The shelf opens it in the editor, in annotate mode, from its card.
        shelf->openItem(id, QRectF());
        return;
    }
    if (!remembered.isNull()) {
        m_editors.openRecord(id, shelf::ShelfOpening{remembered, {}, {}, {}}, true, std::nullopt, {});
        return;
    }
    qCInfo(lcApp) << "the captured item is neither on the shelf nor kept; nothing to annotate";
}

void IslandActions::save(const QUuid& id, const platform::ScreenRef& screen)
{
    ShelfPort* shelf = m_shelf();
    bool saved = false;
    // The two sources are alternatives, not a chain: when the shelf has the item but saving it
    // throws, the remembered image is not tried. Both kinds of error are only logged here and
    // leave saved at false, which picks the failure sound and toast below.
    if (shelf && shelf->hasItem(id)) {
        try {
            shelf->saveItem(id);
            saved = true;
        } catch (const foundation::PirkError& error) {
            qCWarning(lcApp) << "the captured item was not saved:" << error.message();
        } catch (const platform::PlatformError& error) {
            qCWarning(lcApp) << "the captured item was not saved:" << error.description();
        }
    } else if (const QImage remembered = rememberedImage(id); !remembered.isNull()) {
        try {
            foundation::saveImageAsPNG(remembered, QStringLiteral("Shot"));
            saved = true;
        } catch (const foundation::PirkError& error) {
            qCWarning(lcApp) << "the captured image was not saved:" << error.message();
        } catch (const platform::PlatformError& error) {
            qCWarning(lcApp) << "the captured image was not saved:" << error.description();
        }
    } else {
        qCWarning(lcApp) << "the captured item is neither on the shelf nor kept; nothing to save";
    }
    // Comes after both attempts, since the fallback needs the remembered image, and before the
    // toast that reports the outcome.
    m_island.dismissCapturedActions(false);
    if (saved) {
        foundation::AppFeedback::shared().play(foundation::FeedbackEvent::save);
        const QString name =
            foundation::saveFolderDisplayName(foundation::standardDefaults(), &foundation::screenshotFolderURL,
                                              QStringLiteral("Screenshots"), QStringLiteral("Vorquell/截图"));
        m_island.showToast(foundation::localized(QStringLiteral("已保存到「{0}」"), {name}),
                           QStringLiteral("checkmark.circle"), screen);
    } else {
        foundation::AppFeedback::shared().play(foundation::FeedbackEvent::failure);
        m_island.showToast(foundation::localized(QStringLiteral("保存失败，内容仍在架上")),
                           QStringLiteral("exclamationmark.triangle"), screen);
    }
}

void IslandActions::share(const QUuid& id, const QRectF& button, const platform::ScreenRef& screen)
{
    ShelfPort* shelf = m_shelf();
    // A null image from the shelf counts the same as having no shelf, so the remembered capture is
    // tried in both cases.
    QImage image = shelf ? shelf->itemImage(id) : QImage();
    if (image.isNull()) {
        image = rememberedImage(id);
    }
    if (image.isNull()) {
        qCWarning(lcApp) << "no image to share for" << id;
        foundation::AppFeedback::shared().play(foundation::FeedbackEvent::failure);
        // The captured actions are not dismissed here, so the other buttons remain available.
        return;
    }
    QString written;
    try {
        // The path of the previous share file goes in with the image. If writing throws, the
        // assignment further down is not reached and m_shareFile still names the earlier file.
        written = editor::writeShareFile(image, m_shareFile);
    } catch (const foundation::PirkError& error) {
        foundation::AppFeedback::shared().play(foundation::FeedbackEvent::failure);
        m_island.setHoldDismissForExternalPopover(false);
        m_dismissAfterShare.after(kShareDismissDelay, [this] {
            m_dismissAfterShare.done();
            // Asked when the delay has run out, not when it starts: with the pointer over the
            // island at that moment, the actions stay.
            if (!m_island.isPointerHovering()) {
                m_island.dismissCapturedActions(true);
            }
        });
        m_island.showToast(error.message(), QStringLiteral("exclamationmark.triangle"), screen);
        return;
    }
    m_shareFile = written;
    // The captured actions stay while the popup is open.
    m_island.setHoldDismissForExternalPopover(true);
    const QRectF frame = m_island.panelFrame();
    // The button's frame counts y down from the top of the view, while the anchor counts it up
    // from the panel's origin, hence the flip. With a panel at (100, 800) of 300 by 60 and a
    // button centred at x 150 with its bottom at 50, the anchor is (250, 810).
    const QPointF anchor(frame.x() + button.center().x(), frame.y() + frame.height() - button.bottom());
    if (m_sharePopup) {
        // The old popup's dismissed signal is cut off before it is closed; otherwise its ending
        // would run shareFinished, which releases the hold just set and starts the timed dismissal
        // under the new popup.
        QObject::disconnect(m_sharePopup.get(), &skin::PirkPopup::dismissed, nullptr, nullptr);
        m_sharePopup->dismiss();
    }
    // Both callbacks are bound weakly, so they do nothing once this object is gone. The screen is
    // captured by value because the remembered one may have been reset by the time the popup
    // reports.
    m_sharePopup = editor::presentSharePopup(
        written, anchor,
        foundation::weakly(*this,
                           [screen](IslandActions& actions, const QString& text, bool failure) {
                               foundation::AppFeedback::shared().play(failure ? foundation::FeedbackEvent::failure
                                                                              : foundation::FeedbackEvent::copy);
                               actions.m_island.showToast(text,
                                                          failure ? QStringLiteral("exclamationmark.triangle")
                                                                  : QStringLiteral("checkmark.circle"),
                                                          screen);
                           }),
        foundation::weakly(*this, [](IslandActions& actions) { actions.shareFinished(); }));
}

void IslandActions::shareFinished()
{
    // The share file stays for the program it went to; the next share or the start-up clean-up
    // removes it.
    m_island.setHoldDismissForExternalPopover(false);
    // The hold is released first, then the actions get kShareDismissDelay seconds (0.9) before
    // they go, unless the pointer rests on the island when the time is up.
    m_dismissAfterShare.after(kShareDismissDelay, [this] {
        m_dismissAfterShare.done();
        if (!m_island.isPointerHovering()) {
            m_island.dismissCapturedActions(true);
        }
    });
}

void IslandActions::emptyShelfPaste()
{
    // The empty-shelf state is cleared even when there is no shelf to paste into; the same holds
    // for undo.
    m_island.clearEmptyShelf(true);
    if (ShelfPort* shelf = m_shelf()) {
        shelf->paste();
    }
}

void IslandActions::emptyShelfUndo()
{
    m_island.clearEmptyShelf(true);
    if (ShelfPort* shelf = m_shelf()) {
        shelf->undoDiscard();
    }
}

} // namespace vq::app
