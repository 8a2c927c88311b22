// Multi-selection, the comparison hand-off and sending the chosen images.
#include "shelf/controller/FilmShelfController.h"

#include "foundation/AppFeedback.h"
#include "foundation/Localized.h"
#include "shelf/ShelfLog.h"
#include "shelf/controller/SelectionList.h"
#include "shelf/controller/ShelfSettings.h"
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

// Adds the image to the selection or takes it out, turning select mode on if needed. An unknown ID
// or a record that is not an image is ignored without a message.
void FilmShelfController::toggleComparisonSelection(const QUuid& id)
{
    const FilmRecord* record = m_store->record(id);
    if (!record || !record->isImage()) {
        return;
    }
    // The limit stops additions only: with a full selection, an image already chosen can still be
    // taken out.
    if (!comparisonSelection.contains(id) && comparisonSelection.size() >= kMaxSelection) {
        AppFeedback::shared().play(FeedbackEvent::failure);
        showStatus(localized(QStringLiteral("最多选择 {0} 张图片"), {kMaxSelection}), 2.6);
        return;
    }
    // Read before the mode is switched on. It decides below between the small feedback for one
    // more choice and the full entry, which also asks for the keyboard.
    const bool wasOn = selectMode;
    stopBreeze();
    selectMode = true;
    toggleSelectedID(id, comparisonSelection);
    applySelectionState();
    reveal(kSelectionReveal);
    qCInfo(lcShelf) << "selection" << comparisonSelection.size();
    if (wasOn) {
        AppFeedback::shared().play(FeedbackEvent::adjust);
        return;
    }
    // reveal has just asked for a fade; this second pass without animation sets the alpha to full
    // at once.
    applyPresentation(false);
    AppFeedback::shared().play(FeedbackEvent::toggleOn);
    makePanelKeyForSelection();
}

// Turns select mode on, with one image chosen if an ID is given. Unlike toggleComparisonSelection
// it only adds: a long press on an image already chosen leaves it chosen.
void FilmShelfController::enterSelectMode(std::optional<QUuid> preselect)
{
    const QList<FilmRecord>& records = m_store->records();
    // Also true for an empty list, so an empty shelf and one without images give the same message.
    if (std::none_of(records.cbegin(), records.cend(), [](const FilmRecord& r) { return r.isImage(); })) {
        showStatus(localized(QStringLiteral("展示架上还没有可选的图片")), 2.6);
        return;
    }
    stopBreeze();
    const bool wasOn = selectMode;
    selectMode = true;
    if (preselect) {
        const FilmRecord* record = m_store->record(*preselect);
        // A preselection that is unknown, not an image, already chosen or over the limit is passed
        // over, and select mode is entered all the same.
        if (record && record->isImage() && !comparisonSelection.contains(*preselect)
            && comparisonSelection.size() < kMaxSelection) {
            comparisonSelection.append(*preselect);
        }
    }
    applySelectionState();
    reveal(kSelectionReveal);
    applyPresentation(false);
    qCInfo(lcShelf) << "selection" << comparisonSelection.size();
    if (wasOn) {
        if (preselect) {
            AppFeedback::shared().play(FeedbackEvent::adjust);
        }
        return;
    }
    AppFeedback::shared().play(FeedbackEvent::toggleOn);
    makePanelKeyForSelection();
}

void FilmShelfController::makePanelKeyForSelection()
{
    // Escape must reach the shelf, unless another of the program's windows has the keyboard.
    if (QWidget* active = QApplication::activeWindow(); active && active != m_window.get() && active->isVisible()) {
        return;
    }
    m_window->allowKeyWindow = true;
    m_window->activateWindow();
}

// Copies the controller's selection into the cards and the status line. Call it after each change
// to selectMode or comparisonSelection, since the cards hold their own copies.
void FilmShelfController::applySelectionState()
{
    const QString chosen = localized(QStringLiteral("取消选择"));
    const QString unchosen = localized(QStringLiteral("选择图片"));
    for (FilmCard* card : m_view->cards()) {
        card->setSelectMode(selectMode);
        const qsizetype place = comparisonSelection.indexOf(card->record().id);
        // Numbers start at 1 and follow the order of choosing. When the first of three is taken
        // out, the others go from 2 and 3 to 1 and 2, so cards that were not touched are repainted
        // too.
        const std::optional<int> index = place >= 0 ? std::optional<int>(int(place) + 1) : std::nullopt;
        card->comparisonCount = int(comparisonSelection.size());
        if (card->comparisonIndex != index) {
            card->comparisonIndex = index;
            card->updateRecentBorder();
            card->update();
        }
        card->comparisonTitle = index ? chosen : unchosen;
    }
    m_view->updateSelectionStatus(selectMode, int(comparisonSelection.size()), lastMultiAction());
}

// The action is stored by name and also passed straight to the view, so the status line changes
// without reading the preference back.
void FilmShelfController::setLastMultiAction(ShelfMultiAction action)
{
    m_preferences.setValue(ShelfSettings::lastMultiAction.key, multiActionName(action));
    m_view->updateSelectionStatus(selectMode, int(comparisonSelection.size()), action);
}

void FilmShelfController::leaveSelectionAfterAction()
{
    selectMode = false;
    comparisonSelection.clear();
    reloadCards();
    closeManagementMenu();
    interactions.clear();
    revealState = ShelfRevealState::collapsed(false);
    applyPresentation(false);
}

// Takes two to four images. All of them are loaded before anything is changed, so an unreadable
// one ends the attempt with selection and select mode intact.
void FilmShelfController::compareSelection()
{
    // The selection may hold more than a comparison takes: five chosen images are refused here
    // with their number and stay chosen.
    const qsizetype n = comparisonSelection.size();
    if (n < 2) {
        showStatus(localized(QStringLiteral("请至少选择 2 张图片")), 2.6);
        return;
    }
    if (n > 4) {
        showStatus(localized(QStringLiteral("同步对比最多支持 4 张（已选 {0} 张）"), {qlonglong(n)}), 2.6);
        return;
    }
    // A copy, because leaveSelectionAfterAction empties comparisonSelection before the IDs are
    // logged and handed to onCompare.
    const QList<QUuid> ids = comparisonSelection;
    QList<QImage> images;
    for (const QUuid& id : ids) {
        QImage image = m_store->loadImage(id);
        if (image.isNull()) {
            qCWarning(lcShelf) << "comparison not started: an image cannot be read" << id;
            return;
        }
        images.append(std::move(image));
    }
    setLastMultiAction(ShelfMultiAction::compare);
    // Failing to store the marks is only logged; the images are already in memory and the
    // comparison goes ahead.
    try {
        m_store->markCompared(ids);
    } catch (const PirkError& error) {
        qCWarning(lcShelf) << "the compared marks were not stored:" << error.message();
    }
    leaveSelectionAfterAction();
    qCInfo(lcShelf) << "comparison of" << ids.size();
    // Called last, when the shelf has left select mode. The handler gets the IDs and images in the
    // same order, the order of choosing.
    if (onCompare) {
        onCompare(ids, images);
    }
}

// False on both paths, since nothing is sent; the two differ in the message shown.
bool FilmShelfController::airDropSelection()
{
    if (comparisonSelection.isEmpty()) {
        AppFeedback::shared().play(FeedbackEvent::failure);
        showStatus(localized(QStringLiteral("请至少选择 1 张图片")), 2.6);
        return false;
    }
    // Linux has no service that sends to nearby devices: the refusal said when that service is
    // off (no files are prepared for it). The selection stays as it was.
    qCInfo(lcShelf) << "sending to nearby devices is unavailable";
    AppFeedback::shared().play(FeedbackEvent::failure);
    showStatus(localized(QStringLiteral("当前无法使用隔空投送，请确认已开启 Wi-Fi 与蓝牙")), 2.6);
    return false;
}

// Connects the view's buttons to the controller. Each callback holds a QPointer, so it does
// nothing once the controller is gone.
void FilmShelfController::wireSelection()
{
    const QPointer<FilmShelfController> self(this);
    // Makes a callback from a member function without arguments. The result is discarded, so
    // airDropSelection fits although it returns a bool.
    const auto call = [self](auto method) {
        return [self, method] {
            if (self) {
                (self.data()->*method)();
            }
        };
    };
    m_view->onCompare = call(&FilmShelfController::compareSelection);
    m_view->onAirDrop = call(&FilmShelfController::airDropSelection);
    m_view->onStitchVertical = [self] {
        if (self) {
            self->stitch(ShelfImageStitcher::Direction::vertical);
        }
    };
    m_view->onStitchHorizontal = [self] {
        if (self) {
            self->stitch(ShelfImageStitcher::Direction::horizontal);
        }
    };
}

// Needed for each card, as the callbacks are stored on the card itself. compareFilm toggles the
// card's image, while a long press enters select mode and only adds it.
void FilmShelfController::wireCardSelection(FilmCard* card)
{
    const QPointer<FilmShelfController> self(this);
    card->compareFilm = [self](const FilmRecord& r) {
        if (self) {
            self->toggleComparisonSelection(r.id);
        }
    };
    card->onLongPressSelect = [self](const FilmRecord& r) {
        if (self) {
            self->enterSelectMode(r.id);
        }
    };
    card->beginComparison = [self] {
        if (self) {
            self->compareSelection();
        }
    };
}

// Fills in the menu's selection entries. They lead to the same methods as the view's buttons, so
// limits and messages are the same from either place.
void FilmShelfController::addSelectionActions(ShelfMenuActions& actions)
{
    const QPointer<FilmShelfController> self(this);
    // No preselection is passed: the menu opens select mode with the selection as it stands.
    actions.enterSelectMode = [self] {
        if (self) {
            self->enterSelectMode();
        }
    };
    actions.stitchVertical = [self] {
        if (self) {
            self->stitch(ShelfImageStitcher::Direction::vertical);
        }
    };
    actions.stitchHorizontal = [self] {
        if (self) {
            self->stitch(ShelfImageStitcher::Direction::horizontal);
        }
    };
    actions.compare = [self] {
        if (self) {
            self->compareSelection();
        }
    };
    actions.airDrop = [self] {
        if (self) {
            self->airDropSelection();
        }
    };
}

} // namespace vq::shelf
