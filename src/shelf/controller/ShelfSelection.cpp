/*
 * Keeps an ordered choice of image records and the select-mode flag, and passes both on to the
 * cards, the selection bar and the window's hold on Escape. Card gestures, bar signals and menu
 * actions are wired here to the methods that change this state, and apply then draws it. leave and
 * retainOnly change the state without redrawing the cards, so their callers have to do that
 * afterwards. The order of m_ids matters: it gives each card its number and is the order in which
 * images reach the comparison. Stitching is passed on to the shelf's stitching object.
 */
#include "shelf/controller/ShelfSelection.h"

#include "shelf/controller/FilmShelfController.h"
#include "shelf/controller/ManageMenu.h"

#include "foundation/AppFeedback.h"
#include "foundation/Localized.h"
#include "foundation/Weakly.h"
#include "shelf/ShelfLog.h"
#include "shelf/controller/SelectionList.h"
#include "shelf/controller/ShelfPresentation.h"
#include "shelf/controller/ShelfSettings.h"
#include "shelf/controller/ShelfStitchHandOff.h"
#include "shelf/store/FilmStore.h"
#include "shelf/views/FilmCard.h"
#include "shelf/views/FilmShelfView.h"
#include "shelf/views/ShelfWindow.h"
#include "foundation/PirkError.h"
#include "platform/Preferences.h"

#include <QApplication>

namespace vq::shelf {

namespace {

// How long the shelf stays up after each choice.
constexpr double kSelectionReveal = 15.0;

} // namespace

ShelfSelection::ShelfSelection(FilmShelfController& shelf, FilmStore& store, FilmShelfView& view, ShelfWindow& window,
                               platform::Preferences& preferences)
    : m_shelf(shelf), m_store(store), m_view(view), m_window(window), m_preferences(preferences)
{
}

// Adds or removes one image. The first toggle also turns select mode on, with the extra steps that
// takes; later ones only update the marks and extend the reveal.
void ShelfSelection::toggle(const QUuid& id)
{
    const FilmRecord* record = m_store.record(id);
    if (!record || !record->isImage()) {
        return;
    }
    // The limit stops additions only: with 10 chosen, toggling one of them still takes it out,
    // while an eleventh is refused and nothing changes.
    if (!m_ids.contains(id) && m_ids.size() >= kMaxSelection) {
        foundation::AppFeedback::shared().play(foundation::FeedbackEvent::failure);
        m_shelf.showStatus(foundation::localized(QStringLiteral("最多选择 {0} 张图片"), {kMaxSelection}), 2.6);
        return;
    }
    // Read before the flag is set below, because it decides whether this call has just entered
    // select mode.
    const bool wasOn = m_selectMode;
    m_shelf.stopBreeze();
    m_selectMode = true;
    // Taking out the last chosen image leaves select mode on with an empty choice; this method
    // never turns it off.
    toggleSelectedID(id, m_ids);
    apply();
    m_shelf.reveal(kSelectionReveal);
    qCInfo(lcShelf) << "selection" << m_ids.size();
    if (wasOn) {
        foundation::AppFeedback::shared().play(foundation::FeedbackEvent::adjust);
        return;
    }
    m_shelf.presentation().applyPresentation(false);
    foundation::AppFeedback::shared().play(foundation::FeedbackEvent::toggleOn);
    makePanelKey();
}

void ShelfSelection::enterSelectMode(std::optional<QUuid> preselect)
{
    const QList<FilmRecord>& records = m_store.records();
    // Only images can be chosen, so a shelf holding nothing but videos is refused like an empty
    // one.
    if (std::none_of(records.cbegin(), records.cend(), [](const FilmRecord& r) { return r.isImage(); })) {
        m_shelf.showStatus(foundation::localized(QStringLiteral("展示架上还没有可选的图片")), 2.6);
        return;
    }
    m_shelf.stopBreeze();
    const bool wasOn = m_selectMode;
    m_selectMode = true;
    if (preselect) {
        const FilmRecord* record = m_store.record(*preselect);
        // Unlike toggle, this never removes: holding a card already chosen keeps it. A record that
        // is gone, is not an image or would exceed the limit is passed over, and select mode is
        // entered all the same.
        if (record && record->isImage() && !m_ids.contains(*preselect) && m_ids.size() < kMaxSelection) {
            m_ids.append(*preselect);
        }
    }
    apply();
    m_shelf.reveal(kSelectionReveal);
    m_shelf.presentation().applyPresentation(false);
    qCInfo(lcShelf) << "selection" << m_ids.size();
    if (wasOn) {
        if (preselect) {
            foundation::AppFeedback::shared().play(foundation::FeedbackEvent::adjust);
        }
        return;
    }
    foundation::AppFeedback::shared().play(foundation::FeedbackEvent::toggleOn);
    makePanelKey();
}

// Called only when select mode has just been turned on, so that further choices do not pull the
// keyboard to the shelf again.
void ShelfSelection::makePanelKey()
{
    // Escape must reach the shelf, unless another of the program's windows has the keyboard.
    if (QWidget* active = QApplication::activeWindow(); active && active != &m_window && active->isVisible()) {
        return;
    }
    // The window has to be allowed to become key before it is asked to activate.
    m_window.setAllowsKeyWindow(true);
    // A panel that never takes the keyboard hears Escape through its grab: asking the window
    // system to activate it would only be refused (and warned about on stderr).
    if (!m_window.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus)) {
        m_window.activateWindow();
    }
}

// Walks all cards and not just the one that changed, because removing one image renumbers those
// chosen after it.
void ShelfSelection::apply()
{
    for (FilmCard* card : m_view.cards()) {
        card->setSelectMode(m_selectMode);
        // indexOf counts from 0 and gives -1 for a card not chosen; the cards count from 1. With
        // A, B, C chosen, B is found at 1 and shows 2; once A is taken out, it shows 1.
        const qsizetype place = m_ids.indexOf(card->record().id);
        const std::optional<int> index = place >= 0 ? std::optional<int>(int(place) + 1) : std::nullopt;
        // The return value gates the repaint, so cards whose mark did not change are not drawn
        // again.
        if (card->setComparisonPlace(index, int(m_ids.size()))) {
            card->updateRecentBorder();
            card->update();
        }
    }
    m_view.updateSelectionStatus(m_selectMode, int(m_ids.size()), lastMultiAction());
    // The panel never has the keyboard here: Escape, which ends select mode, is grabbed for as
    // long as it lasts.
    m_window.setHoldsEscape(m_selectMode);
}

void ShelfSelection::setLastMultiAction(ShelfMultiAction action)
{
    // Stored by name, which lastMultiAction turns back into the action. The bar is given the new
    // action directly and does not read it back.
    m_preferences.setValue(ShelfSettings::lastMultiAction.key, multiActionName(action));
    m_view.updateSelectionStatus(m_selectMode, int(m_ids.size()), action);
}

void ShelfSelection::leaveAfterAction()
{
    // leave does not touch the cards, so the reload that follows takes the place of apply.
    leave();
    m_shelf.reloadCards();
    m_shelf.manageMenu().close();
    m_shelf.endGestures();
    // Collapsed without the exit latch: the pointer need not leave first before hovering can
    // reveal the shelf again.
    m_shelf.setRevealState(ShelfRevealState::collapsed(false));
    m_shelf.presentation().applyPresentation(false);
}

void ShelfSelection::compare()
{
    const qsizetype n = m_ids.size();
    // The selection may hold up to 10 images but the comparison takes 2 to 4. Either refusal
    // leaves the choice as it is, so the user can correct it.
    if (n < 2) {
        m_shelf.showStatus(foundation::localized(QStringLiteral("请至少选择 2 张图片")), 2.6);
        return;
    }
    if (n > 4) {
        m_shelf.showStatus(
            foundation::localized(QStringLiteral("同步对比最多支持 4 张（已选 {0} 张）"), {qlonglong(n)}), 2.6);
        return;
    }
    // A copy, because leaveAfterAction empties m_ids before the signal below hands the list on.
    const QList<QUuid> ids = m_ids;
    QList<QImage> images;
    for (const QUuid& id : ids) {
        QImage image = m_store.loadImage(id);
        // All images are loaded before anything is changed, so one that cannot be read ends the
        // attempt with select mode and the choice intact.
        if (image.isNull()) {
            qCWarning(lcShelf) << "comparison not started: an image cannot be read" << id;
            return;
        }
        images.append(std::move(image));
    }
    setLastMultiAction(ShelfMultiAction::compare);
    try {
        m_store.markCompared(ids);
    } catch (const foundation::PirkError& error) {
        // The marks are secondary: failing to store them does not hold back the comparison.
        qCWarning(lcShelf) << "the compared marks were not stored:" << error.message();
    }
    leaveAfterAction();
    qCInfo(lcShelf) << "comparison of" << ids.size();
    // Emitted last, when select mode is over and the shelf is collapsing, with images and ids in
    // the same order.
    Q_EMIT m_shelf.compareRequested(ids, images);
}

bool ShelfSelection::airDrop()
{
    if (m_ids.isEmpty()) {
        foundation::AppFeedback::shared().play(foundation::FeedbackEvent::failure);
        m_shelf.showStatus(foundation::localized(QStringLiteral("请至少选择 1 张图片")), 2.6);
        return false;
    }
    // Linux has no service that sends to nearby devices: the refusal said when that service is
    // off (no files are prepared for it). The selection stays as it was.
    qCInfo(lcShelf) << "sending to nearby devices is unavailable";
    foundation::AppFeedback::shared().play(foundation::FeedbackEvent::failure);
    m_shelf.showStatus(foundation::localized(QStringLiteral("当前无法使用隔空投送，请确认已开启 Wi-Fi 与蓝牙")), 2.6);
    return false;
}

// To be called once per view: each further call would add a second set of connections and run
// every action twice. The shelf is the context object, so the connections end with it.
void ShelfSelection::wireView()
{
    FilmShelfController* shelf = &m_shelf;
    QObject::connect(&m_view, &FilmShelfView::compareRequested, shelf, [shelf] { shelf->selection().compare(); });
    QObject::connect(&m_view, &FilmShelfView::airDropRequested, shelf, [shelf] { shelf->selection().airDrop(); });
    QObject::connect(&m_view, &FilmShelfView::stitchVerticalRequested, shelf,
                     [shelf] { shelf->stitching().stitch(stitching::Direction::vertical); });
    QObject::connect(&m_view, &FilmShelfView::stitchHorizontalRequested, shelf,
                     [shelf] { shelf->stitching().stitch(stitching::Direction::horizontal); });
}

void ShelfSelection::wireCard(FilmCard& card)
{
    FilmShelfController* shelf = &m_shelf;
    // Only the id is taken from the record the card sends; toggle and enterSelectMode look the
    // record up in the store again, so a stale card cannot select something already removed.
    QObject::connect(&card, &FilmCard::comparisonToggled, shelf,
                     [shelf](const FilmRecord& r) { shelf->selection().toggle(r.id); });
    QObject::connect(&card, &FilmCard::selectionHeld, shelf,
                     [shelf](const FilmRecord& r) { shelf->selection().enterSelectMode(r.id); });
}

void ShelfSelection::addMenuActions(ShelfMenuActions& actions)
{
    // The actions are given the shelf when they run and fetch the selection from it, instead of
    // holding on to this object.
    actions.clearSelection = foundation::weakly(m_shelf, [](FilmShelfController& shelf) { shelf.selection().clear(); });
    actions.enterSelectMode =
        foundation::weakly(m_shelf, [](FilmShelfController& shelf) { shelf.selection().enterSelectMode(); });
    actions.stitchVertical = foundation::weakly(
        m_shelf, [](FilmShelfController& shelf) { shelf.stitching().stitch(stitching::Direction::vertical); });
    actions.stitchHorizontal = foundation::weakly(
        m_shelf, [](FilmShelfController& shelf) { shelf.stitching().stitch(stitching::Direction::horizontal); });
    actions.compare = foundation::weakly(m_shelf, [](FilmShelfController& shelf) { shelf.selection().compare(); });
    actions.airDrop = foundation::weakly(m_shelf, [](FilmShelfController& shelf) { shelf.selection().airDrop(); });
}

void ShelfSelection::clear()
{
    // Read before leave, after which isActive is false. The closing sound is therefore played only
    // if there was something to end.
    const bool wasOn = isActive();
    leave();
    apply();
    if (m_shelf.isRevealed()) {
        m_shelf.presentation().applyPresentation(false);
    }
    if (wasOn) {
        foundation::AppFeedback::shared().play(foundation::FeedbackEvent::toggleOff);
    }
}

// Releases the Escape hold itself, because leaveAfterAction does not go through apply. The cards
// keep their marks until the caller redraws them.
void ShelfSelection::leave()
{
    if (m_selectMode) {
        qCInfo(lcShelf) << "select mode ended";
    }
    m_selectMode = false;
    m_ids.clear();
    m_window.setHoldsEscape(false);
}

void ShelfSelection::retainOnly(const QSet<QUuid>& imageIDs)
{
    pruneSelectedIDs(imageIDs, m_ids);
    // Losing every chosen image is not enough to end select mode; it ends when the shelf has no
    // image left to choose.
    if (m_selectMode && imageIDs.isEmpty()) {
        m_selectMode = false;
    }
}

// Gives a single card the same marks and numbering as apply, without touching the bar or the other
// cards.
void ShelfSelection::configureCard(FilmCard& card, const QUuid& id) const
{
    card.setSelectMode(m_selectMode);
    const qsizetype place = m_ids.indexOf(id);
    card.setComparisonPlace(place >= 0 ? std::optional<int>(int(place) + 1) : std::nullopt, int(m_ids.size()));
}

void ShelfSelection::updateStatus()
{
    m_view.updateSelectionStatus(m_selectMode, int(m_ids.size()), lastMultiAction());
}

ShelfMultiAction ShelfSelection::lastMultiAction() const
{
    const auto stored = m_preferences.stringValue(ShelfSettings::lastMultiAction.key);
    // There are two ways to fall back to vertical stitching: nothing stored, or a stored name that
    // matches no action.
    return stored ? multiActionFromName(*stored).value_or(ShelfMultiAction::stitchVertical)
                  : ShelfMultiAction::stitchVertical;
}

} // namespace vq::shelf
