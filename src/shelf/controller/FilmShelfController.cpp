// Construction, preferences, wiring and teardown of the shelf controller.
#include "shelf/controller/FilmShelfController.h"

#include "foundation/Localized.h"
#include "foundation/PirkError.h"
#include "platform/Compositing.h"
#include "platform/Preferences.h"
#include "platform/Screens.h"
#include "platform/Services.h"
#include "shelf/ShelfLog.h"
#include "foundation/Weakly.h"
#include "shelf/controller/CaptureArrival.h"
#include "shelf/controller/DeferredImageWrites.h"
#include "shelf/controller/DiscardUndo.h"
#include "shelf/controller/HandOutCopies.h"
#include "shelf/controller/ManageMenu.h"
#include "shelf/controller/PointerWiring.h"
#include "shelf/controller/RemovalCompaction.h"
#include "shelf/controller/ShelfBreeze.h"
#include "shelf/controller/ShelfCaptureButton.h"
#include "shelf/controller/ShelfCards.h"
#include "shelf/controller/ShelfHandleHints.h"
#include "shelf/controller/ShelfImports.h"
#include "shelf/controller/ShelfItemActions.h"
#include "shelf/controller/ShelfPdfActions.h"
#include "shelf/controller/ShelfPointerTick.h"
#include "shelf/controller/ShelfPresentation.h"
#include "shelf/controller/ShelfRecordEdits.h"
#include "shelf/controller/ShelfSelection.h"
#include "shelf/controller/ShelfSettings.h"
#include "shelf/controller/ShelfStitchHandOff.h"
#include "shelf/controller/StackDrag.h"
#include "shelf/controller/ShelfThumbnails.h"
#include "shelf/store/FilmStore.h"
#include "shelf/store/StaleExportSweep.h"
#include "shelf/views/FilmCard.h"
#include "shelf/views/FilmShelfView.h"
#include "shelf/views/ShelfHandle.h"
#include "shelf/views/ShelfWindow.h"
#include "skin/menu/MenuRowButton.h"
#include "skin/menu/PirkPopup.h"
#include "skin/Motion.h"
#include "skin/toolbar/SliderSettings.h"
#include "skin/toolbar/StitchBackgroundColor.h"

#include <QDir>
#include <QMetaMethod>
#include <QFileInfo>

namespace vq::shelf {

namespace {

// The store folder of a normal launch; a store left by the program's former name moves here.
QString defaultStoreFolder()
{
    // For a default of base/App/FilmShelf, dir() is base/App and its parent is base, so the former
    // folder is looked for at base/Pirk/FilmShelf.
    const QString folder = FilmStore::defaultFolder();
    const QDir base(QFileInfo(folder).dir().absoluteFilePath(QStringLiteral("..")));
    const QString legacy = base.absoluteFilePath(QStringLiteral("Pirk/FilmShelf"));
    // An existing new folder wins even when the former one is still there: the two are not merged,
    // and after the first launch this does nothing.
    if (!QFileInfo::exists(folder) && QFileInfo(legacy).isDir()) {
        // Only the parent is made. The rename needs it, while the target itself must still be
        // absent.
        QDir().mkpath(QFileInfo(folder).absolutePath());
        // A failed move is not fatal: the shelf opens at the new folder and the former one stays
        // where it was.
        if (!QDir().rename(legacy, folder)) {
            qCWarning(lcShelf) << "could not move the former shelf folder" << legacy << "to" << folder;
        }
    }
    return folder;
}

} // namespace

// The lines follow what depends on what. The store comes first, then the helpers that others are
// handed, such as the thumbnails, the hand-out copies and the deferred writes, then the window and
// the parts that work on it. Moving a line up can pass on a reference to something not made yet.
FilmShelfController::FilmShelfController(std::optional<QString> folder, platform::Preferences& preferences,
                                         QObject* parent)
    : QObject(parent), m_preferences(preferences)
{
    // Kept in a unique_ptr until everything that may throw early is past, so a store that fails to
    // open does not leak the view.
    auto view = std::make_unique<FilmShelfView>();
    const QString storeFolder = folder ? *folder : defaultStoreFolder();
    // Throws before any panel, timer or observer exists.
    m_store = std::make_unique<FilmStore>(storeFolder);
    m_thumbnails = std::make_unique<ShelfThumbnails>(*m_store);
    sweepStaleDragExports();
    m_handOut = std::make_unique<HandOutCopies>(*m_store);
    m_deferredWrites = std::make_unique<DeferredImageWrites>(*m_store);

    m_window = std::make_unique<ShelfWindow>();
    m_imports = std::make_unique<ShelfImports>(*this, *m_store, *view, *m_window, *m_thumbnails, m_preferences);
    m_cards = std::make_unique<ShelfCards>(*this, *m_store, *view, *m_window, *m_thumbnails, *m_handOut);
    m_presentation = std::make_unique<ShelfPresentation>(*this, *m_store, *view, *m_window, *m_thumbnails);
    m_itemActions = std::make_unique<ShelfItemActions>(*this, *m_store, *m_thumbnails, *m_handOut, m_preferences);
    m_recordEdits =
        std::make_unique<ShelfRecordEdits>(*this, *m_store, *view, *m_window, *m_thumbnails, *m_deferredWrites);
    m_pdfActions = std::make_unique<ShelfPdfActions>(*this, *m_store, *m_thumbnails, m_preferences);
    m_stitching =
        std::make_unique<ShelfStitchHandOff>(*this, *m_store, *m_thumbnails, *m_deferredWrites, m_preferences);
    m_pointerTick = std::make_unique<ShelfPointerTick>(*this, *m_presentation, *m_store, *view, *m_window);
    // The hooks ask for the state at each call instead of copying it. They use m_view, which is
    // set only after this statement, so the breeze must not call them while it is being built.
    m_breeze = std::make_unique<ShelfBreeze>(
        ShelfBreeze::Hooks{[this] { return breezeAllowed(); }, [this](double t) { m_view->applyBreeze(t); },
                           [this] { m_view->resetWind(); }, [this] { return now(); },
                           [this] { return m_presentation->breezeNeedsIntroduction(); },
                           [this] { m_presentation->setBreezeNeedsIntroduction(false); }});
    // From here on m_view is a plain pointer and does not own; the window takes the view as its
    // content below. Helpers made above this line had to be given *view instead.
    m_view = view.release();
    m_handleHints = std::make_unique<ShelfHandleHints>(*m_view, m_preferences);
    m_view->setDarkAppearance(m_preferences.boolValue(ShelfSettings::darkCord.key));
    m_handleHints->refresh();
    // Only a launch on the default folder switches the shelf on. With a folder passed in, the
    // stored setting stays as it is.
    if (!folder) {
        m_preferences.setValue(ShelfSettings::enabled.key, true);
    }
    m_window->setContentView(m_view);
    m_captureButton = std::make_unique<ShelfCaptureButton>(*this, *m_view, m_preferences);
    m_selection = std::make_unique<ShelfSelection>(*this, *m_store, *m_view, *m_window, m_preferences);
    m_manageMenu = std::make_unique<ManageMenu>(*this, *m_store, *m_view, *m_window, *m_handOut, m_preferences);
    m_discardUndo = std::make_unique<DiscardUndo>(*this, *m_store, *m_view, *m_window);
    m_removalCompaction = std::make_unique<RemovalCompaction>(*this, *m_store, *m_view, *m_window);
    m_stackDrag = std::make_unique<StackDrag>(*this, *m_store, *m_view, *m_thumbnails);
    m_pointerWiring = std::make_unique<PointerWiring>(*this, *m_view, *m_window);
    m_captureArrival = std::make_unique<CaptureArrival>(*m_store, *this);
    // Wired only now, because the slots reach into the selection, the capture button and other
    // helpers made above. The first reload follows, so the cards come into a view that already
    // answers.
    wireView();
    m_pointerWiring->wire();
    m_selection->wireView();
    m_view->applyCaptureMode(m_captureButton->mode());
    reloadCards();

    m_screensConnection = connect(&platform::service<platform::Screens>(), &platform::Screens::screensChanged, this,
                                  [this] { m_presentation->handleScreensChanged(); });
    // With or without a compositor the open panel takes the pointer over a different region.
    connect(&platform::service<platform::Compositing>(), &platform::Compositing::changed, this,
            [this] { syncHover(); });
    // The second argument means stop: enabled and not paused gives !(true), so the tick runs; a
    // disabled or paused shelf starts without one.
    schedulePointerTick(0.08, !(isShelfEnabled() && !isPaused()));
}

// Work still under way is stopped or finished here while the store, the view and the helpers are
// all alive; the members are destroyed only after this body.
FilmShelfController::~FilmShelfController()
{
    // Imports work on the store and the view, so they end before anything else is taken down.
    m_imports->cancel();
    // The delays of the deferred writes no longer matter: whatever the store still holds as
    // pending is written now. The catch is inside the loop, so one image that cannot be written
    // does not cost the others theirs, and the error does not leave the destructor.
    for (const QUuid& id : m_store->pendingImageIds()) {
        try {
            m_store->flushPendingImage(id);
        } catch (const foundation::PirkError& error) {
            qCWarning(lcShelf) << "an edited image could not be written at exit:" << error.message();
        }
    }
    cancelTask(m_statusWork);
    // Reset ahead of the other members; syncHover and currentTickInterval test for it and do
    // nothing from here on.
    m_pointerTick.reset();
    // The undo ends with the controller: discarded films are purged even if their 30 seconds are
    // not up.
    m_store->purgeDiscarded();
    // QObject drops connections only in its own destructor, after the members are gone. A screen
    // change in between would call into a destroyed presentation.
    disconnect(m_screensConnection);
}

bool FilmShelfController::breezeNeedsIntroduction() const
{
    return m_presentation->breezeNeedsIntroduction();
}

bool FilmShelfController::isSuspended() const
{
    return m_presentation->isSuspended();
}

bool FilmShelfController::isRevealed() const
{
    return m_presentation->isRevealed();
}

const ShelfRevealState& FilmShelfController::revealState() const
{
    return m_presentation->revealState();
}

void FilmShelfController::setRevealState(const ShelfRevealState& state)
{
    m_presentation->setRevealState(state);
}

void FilmShelfController::cancelTask(platform::Clock::TaskId& task)
{
    // Zero stands for no task, so a second call does nothing.
    if (task) {
        platform::service<platform::Clock>().cancel(task);
        task = 0;
    }
}

double FilmShelfController::now() const
{
    return platform::service<platform::Clock>().uptime();
}

bool FilmShelfController::isShelfEnabled() const
{
    return platform::readSetting(m_preferences, ShelfSettings::enabled);
}

bool FilmShelfController::isPaused() const
{
    return m_preferences.boolValue(ShelfSettings::paused.key);
}

bool FilmShelfController::isActive() const
{
    // Pausing is a stored preference and outlasts the program, while suspension is a state of the
    // presentation; either one alone makes the shelf inactive.
    return isShelfEnabled() && !isPaused() && !m_presentation->isSuspended();
}

void FilmShelfController::wireView()
{
    // Escape takes back one layer at a press. With the picker open over a selection, the first
    // press closes the picker, the second clears the selection and the third collapses the shelf.
    // On a collapsed shelf it does nothing.
    connect(m_window.get(), &ShelfWindow::escapePressed, this, [this] {
        if (!m_presentation->isRevealed()) {
            return;
        }
        if (m_view->capturePickerOpen()) {
            m_view->setCapturePickerOpen(false);
        } else if (m_selection->isActive()) {
            m_selection->clear();
        } else {
            collapseByUser();
        }
    });
    // The view lives in the window the controller owns: connected with the controller as
    // context, nothing reaches a controller that went.
    FilmShelfView* view = m_view;
    // The one request works as a toggle: on a collapsed shelf it reveals instead, with a hold of
    // 1.0.
    connect(view, &FilmShelfView::collapseRequested, this, [this] {
        if (m_presentation->isRevealed()) {
            collapseByUser();
        } else {
            reveal(1.0);
        }
    });
    connect(view, &FilmShelfView::handleCollapsed, this, [this] {
        // Counted only when the click did leave the shelf collapsed (a card gesture can keep it up).
        if (!m_presentation->isRevealed()) {
            m_handleHints->note(HandleHintUse::collapse);
        }
    });
    connect(view, &FilmShelfView::hideRequested, this, [this] {
        m_handleHints->note(HandleHintUse::quiet);
        // A listener takes over the whole job: when pauseRequested is connected the controller
        // does not pause by itself, so the listener has to call setPaused if the shelf is to go.
        // With nobody connected the click still works.
        if (isSignalConnected(QMetaMethod::fromSignal(&FilmShelfController::pauseRequested))) {
            Q_EMIT pauseRequested();
        } else {
            setPaused(true);
        }
    });
    connect(view, &FilmShelfView::clearComparisonRequested, this, [this] { m_selection->clear(); });
    connect(view, &FilmShelfView::pasteImageRequested, this, [this] { paste(); });
    connect(view, &FilmShelfView::captureRequested, this, [this] { m_captureButton->captureWithCurrentMode(); });
    connect(view, &FilmShelfView::captureModePickerRequested, this, [this] { m_captureButton->openPicker(); });
    connect(view, &FilmShelfView::captureModeToggleRequested, this, [this] { m_captureButton->cycleMode(); });
    connect(view, &FilmShelfView::captureModeSelected, this,
            [this](ShelfCaptureMode mode) { m_captureButton->selectMode(mode); });
    connect(view, &FilmShelfView::imageDropped, this, [this](const ShelfImageSource& source) { importSource(source); });
    connect(view, &FilmShelfView::sourcesDropped, this,
            [this](const QList<ShelfImageSource>& sources) { importSources(sources); });
    connect(view, &FilmShelfView::dropFailed, this, [this](const QString& text) { showStatus(text, 2.6); });
}

void FilmShelfController::setTopRevealSuppression(std::function<bool(QPointF point)> suppresses)
{
    m_suppressesTopReveal = std::move(suppresses);
}

bool FilmShelfController::suppressesTopReveal(QPointF point) const
{
    // No function set means that nothing is suppressed; calling an empty std::function would
    // throw.
    return m_suppressesTopReveal && m_suppressesTopReveal(point);
}

bool FilmShelfController::hearsEmptyReveal() const
{
    // Tells whether anyone is connected at this moment, so the answer can change as listeners come
    // and go.
    return isSignalConnected(QMetaMethod::fromSignal(&FilmShelfController::emptyShelfRevealed));
}

void FilmShelfController::collapseByUser()
{
    // A card under a press or a drag keeps the shelf up, since collapsing would pull it from under
    // the gesture. Ids get in through setCardInteraction, and each must be ended or forgotten
    // before the user can collapse the shelf again.
    if (!m_interactions.isEmpty()) {
        return;
    }
    // The state is set first, because applyPresentation is not handed one and shows what is set.
    m_presentation->setRevealState(ShelfRevealState::collapsed(true));
    m_presentation->applyPresentation(true);
}

void FilmShelfController::setPaused(bool paused)
{
    // Stored before either branch, since isPaused reads the preference and the code called below
    // may ask it.
    m_preferences.setValue(ShelfSettings::paused.key, paused);
    if (!paused) {
        // Resuming only starts the pointer tick again; it does not reveal the shelf.
        schedulePointerTick(0.08);
        return;
    }
    m_presentation->hideForPause();
}

void FilmShelfController::setDarkCord(bool dark)
{
    // Compared before the write, which would otherwise make the two values equal and leave an open
    // menu in the former look.
    const bool changed = platform::readSetting(m_preferences, ShelfSettings::darkCord) != dark;
    m_preferences.setValue(ShelfSettings::darkCord.key, dark);
    if (changed) {
        m_manageMenu->close(); // drawn in the former look
    }
    m_view->setDarkAppearance(dark);
}

// Works in two halves: the stored settings go back first, then the parts that hold a state of
// their own are told one by one, as removing a key does not reach them here.
void FilmShelfController::restoreDefaults(bool announce)
{
    // The keys are removed and not overwritten, so each setting reads as its own default. A new
    // shelf setting that should be restored has to be added to this list.
    for (const QString& key :
         {ShelfSettings::handleHintUsage.key, ShelfSettings::lastMultiAction.key, skin::kStitchGapSetting.key,
          skin::kStitchBorderSetting.key, skin::kStitchBackgroundColorSetting.key, ShelfSettings::darkCord.key,
          ShelfSettings::breezeEnabled.key, ShelfSettings::paused.key, ShelfSettings::captureMode.key,
          ShelfSettings::formerCollapsed.key}) {
        m_preferences.remove(key);
    }
    m_preferences.setValue(ShelfSettings::enabled.key, true);
    // These values stand in for the removed keys and must agree with what those read as by
    // default, or the view differs from the settings until the next launch.
    m_view->setDarkAppearance(false);
    m_view->setCapturePickerOpen(false);
    m_view->applyCaptureMode(ShelfCaptureMode::region);
    m_selection->updateStatus();
    m_presentation->setBreezeNeedsIntroduction(true);
    stopBreeze();
    m_handleHints->refresh();
    // The shelf has just been enabled and its pause removed, so only a suspension can still hold
    // the tick back.
    schedulePointerTick(0.08, m_presentation->isSuspended());
    // Without announce the settings change silently: no reveal and no status text.
    if (announce) {
        reveal(3.0);
        showStatus(foundation::localized(QStringLiteral("已全部恢复预设")), 2.6);
    }
}

void FilmShelfController::showStatus(const QString& text, double seconds)
{
    m_view->setStatus(text, false, false);
    // When the time is up the pill is emptied, and refreshUndoState may then fill it again: if the
    // shelf is empty and a discard can still be undone, its hint comes back.
    holdStatus(seconds, [](FilmShelfController& shelf) {
        shelf.m_view->setStatus(QString(), false, false);
        shelf.m_discardUndo->refreshUndoState();
    });
}

void FilmShelfController::showLastingStatus(const QString& text)
{
    // The earlier hold must go, or its callback would clear this text when its time came. No new
    // hold is started, so the text stays until another status replaces it.
    cancelTask(m_statusWork);
    m_view->setStatus(text, false, false);
}

// There is one hold at a time. A new one drops the callback of the one before without running it,
// so then must not carry work that has to happen.
void FilmShelfController::holdStatus(double seconds, std::function<void(FilmShelfController&)> then)
{
    cancelTask(m_statusWork);
    m_statusWork = platform::service<platform::Clock>().after(
        seconds, foundation::weakly(*this, [then = std::move(then)](FilmShelfController& shelf) {
            // Cleared before then runs. The callback may start another hold, whose id would be
            // lost if this came after it, and refreshUndoState must not find the finished hold
            // still standing.
            shelf.m_statusWork = 0;
            then(shelf);
        }));
}

void FilmShelfController::reveal(double hold)
{
    m_presentation->reveal(hold);
}

void FilmShelfController::suspend()
{
    m_presentation->suspend();
}

void FilmShelfController::endSuspension()
{
    m_presentation->endSuspension();
}

void FilmShelfController::collapseQuietly()
{
    m_presentation->collapseQuietly();
}

void FilmShelfController::openRecord(const QUuid& id, bool edit, std::optional<QRectF> anchor)
{
    m_itemActions->openRecord(id, edit, anchor);
}

void FilmShelfController::openedImageUnreadable(const QUuid& id)
{
    m_itemActions->openedImageUnreadable(id);
}

QString FilmShelfController::saveToDefaultFolder(const QUuid& id)
{
    return m_itemActions->saveToDefaultFolder(id);
}

std::optional<QRectF> FilmShelfController::lastRecallAnchor() const
{
    return m_itemActions->lastRecallAnchor();
}

void FilmShelfController::replaceImage(const QUuid& id, const QImage& image, std::optional<qint64> revision)
{
    m_recordEdits->replaceImage(id, image, revision);
}

void FilmShelfController::removeRecord(const QUuid& id)
{
    m_recordEdits->removeRecord(id);
}

void FilmShelfController::hangRecording(const QString& savedPath,
                                        std::function<void(std::optional<QString> error)> done)
{
    m_recordEdits->hangRecording(savedPath, std::move(done));
}

void FilmShelfController::schedulePointerTick(double interval, bool stop)
{
    m_pointerTick->schedule(interval, stop);
}

double FilmShelfController::currentTickInterval() const
{
    // Zero stands for no tick, as before the constructor has made it and after the destructor has
    // reset it.
    return m_pointerTick ? m_pointerTick->currentInterval() : 0;
}

void FilmShelfController::syncHover()
{
    // Hover changes can be reported while the controller is being built or torn down, when there
    // is no tick to pass them to.
    if (m_pointerTick) {
        m_pointerTick->syncHover();
    }
}

// The breeze -----------------------------------------------------------------------------------------

bool FilmShelfController::isBreezeEnabled() const
{
    return platform::readSetting(m_preferences, ShelfSettings::breezeEnabled);
}

void FilmShelfController::setBreezeEnabled(bool on)
{
    platform::writeSetting(m_preferences, ShelfSettings::breezeEnabled, on);
    // Switching the breeze on asks for its introduction again, and switching it off withdraws one
    // still due.
    m_presentation->setBreezeNeedsIntroduction(on);
    // Stopped in both cases, so that a breeze switched on starts afresh and does not carry on from
    // a former state.
    stopBreeze();
    if (on && m_presentation->isRevealed() && m_window->isVisible()) {
        updateBreeze();
    }
}

bool FilmShelfController::breezeAllowed() const
{
    // The override wins in both directions: set to false it lets the breeze blow even where
    // reduced motion is on, set to true it keeps the cards still where it is off.
    const bool reduced = m_breezeReduceMotionOverride ? *m_breezeReduceMotionOverride : skin::reducedMotion();
    // One failing condition is enough to keep the cards still. Besides a shelf that cannot be seen
    // or has no cards, these are the moments when the user aims at something: a selection, a drop,
    // a pressed card, an open menu. The breeze asks through its hook, so a new condition needs
    // only to be added here.
    return isShelfEnabled() && isBreezeEnabled() && !isPaused() && !m_presentation->isSuspended()
        && m_presentation->isRevealed() && m_window->isVisible() && !m_view->cards().isEmpty() && !reduced
        && !m_selection->isSelectMode() && !m_view->acceptingDrop() && !m_removalCompaction->frame()
        && m_interactions.isEmpty() && !m_manageMenu->isOpen() && !isImporting();
}

void FilmShelfController::updateBreeze()
{
    m_breeze->update(now());
}

void FilmShelfController::stopBreeze()
{
    // Other helpers are made before the breeze and can reach this method through the controller,
    // so it may not exist yet.
    if (m_breeze) {
        m_breeze->stop();
    }
}

// Pending writes ---------------------------------------------------------------------------------

void FilmShelfController::flushPendingWrites()
{
    // The timers go first, so that no delayed write encodes again what is written below. An encode
    // already on the pool is not stopped, and its commit still arrives later.
    m_deferredWrites->cancelAll();
    // A failure is logged and the loop goes on to the next image; the caller is not told.
    for (const QUuid& id : m_store->pendingImageIds()) {
        try {
            m_store->flushPendingImage(id);
        } catch (const foundation::PirkError& error) {
            qCWarning(lcShelf) << "an edited image could not be written:" << error.message();
        }
    }
}

void FilmShelfController::importSource(const ShelfImageSource& source)
{
    m_imports->importSource(source);
}

void FilmShelfController::importSources(const QList<ShelfImageSource>& sources,
                                        std::function<void(const QString& failure)> done, qsizetype notSent)
{
    m_imports->importSources(sources, std::move(done), notSent);
}

void FilmShelfController::paste()
{
    m_imports->paste();
}

void FilmShelfController::paste(const Pasteboard& board)
{
    m_imports->paste(board);
}

void FilmShelfController::hangAirDropItems(const QList<QPair<QString, QImage>>& items, bool keepInFinder,
                                           std::function<void(const QSet<QString>& hung)> done)
{
    m_imports->hangAirDropItems(items, keepInFinder, std::move(done));
}

bool FilmShelfController::isImporting() const
{
    // Counts as not importing while the imports do not exist yet.
    return m_imports && m_imports->isImporting();
}

void FilmShelfController::setImageLoader(ShelfImageLoaderFunction loader)
{
    m_imports->setImageLoader(std::move(loader));
}

// Cards -------------------------------------------------------------------------------------------

void FilmShelfController::reloadCards()
{
    m_cards->reload();
}

FilmCard* FilmShelfController::makeCard(int index, const FilmRecord& record)
{
    return m_cards->makeCard(index, record);
}

void FilmShelfController::configureCard(FilmCard& card, const FilmRecord& record)
{
    m_cards->configure(card, record);
}

void FilmShelfController::scheduleIdleThumbnailPurge()
{
    m_cards->scheduleIdleThumbnailPurge();
}

void FilmShelfController::cancelIdleThumbnailPurge()
{
    m_cards->cancelIdleThumbnailPurge();
}

void FilmShelfController::purgeIdleThumbnails()
{
    m_cards->purgeIdleThumbnails();
}

std::optional<QRectF> FilmShelfController::cardScreenFrame(const QUuid& id)
{
    return m_cards->screenFrame(id);
}

void FilmShelfController::showNewCard(const QUuid& id, const QImage& thumbnail)
{
    // The capture's own thumbnail spares the card a decode of its poster.
    m_thumbnails->keep(id, 0, thumbnail);
    // Set before the reload, so that the new card can be built as the selected one.
    m_selectedID = id;
    reloadCards();
}

// The greeting without an id moves only the handle and the plus. With an id that has no card, no
// card swings but the rest still plays.
void FilmShelfController::greetArrival(const std::optional<QUuid>& id)
{
    // Checked before anything moves: a shelf that is hidden, paused or suspended plays nothing,
    // and the greeting is not made up for later.
    if (!m_window->isVisible() || isPaused() || m_presentation->isSuspended()) {
        return;
    }
    if (id) {
        for (FilmCard* card : m_view->cards()) {
            if (card->record().id == *id) {
                card->playArrivalSwing();
                break;
            }
        }
    }
    if (ShelfHandle* handle = m_view->handle()) {
        handle->pulseAccent();
    }
    // On a collapsed view the pulse of the handle is the only sign besides the card's swing.
    if (!m_view->collapsed()) {
        m_view->playPlusLanding();
    }
}

void FilmShelfController::showHung(const std::optional<QUuid>& focus)
{
    // An empty focus clears the selection; it does not keep the former one.
    m_selectedID = focus;
    reloadCards();
}

bool FilmShelfController::isWindowVisible() const
{
    return m_window->isVisible();
}

void FilmShelfController::playCaptureArrival(const QUuid& id)
{
    // The new card swings in (it leaves the motion out itself under reduced motion).
    for (FilmCard* card : m_view->cards()) {
        if (card->record().id == id) {
            card->playArrivalSwing();
        }
    }
    // Unlike in greetArrival, the swing above does not depend on this check. The pulse is also
    // left out while something is being dragged over the shelf, so that it does not mix with the
    // answer to the drop.
    if (!m_window->isVisible() || isPaused() || m_presentation->isSuspended() || m_view->acceptingDrop()) {
        return;
    }
    if (ShelfHandle* handle = m_view->handle()) {
        handle->pulseAccent();
    }
}

void FilmShelfController::focusCard(const QUuid& id)
{
    // With nothing selected the optional is empty and equals no id, so the first focus goes on to
    // the loop.
    if (m_selectedID == id) {
        return;
    }
    m_selectedID = id;
    // The cards are changed in place, without a reload, and only where the flag differs: moving
    // the focus from A to B repaints those two and leaves the rest alone. An id without a card
    // just takes the mark off the former one.
    for (FilmCard* card : m_view->cards()) {
        const bool selected = card->record().id == id;
        if (card->selected() != selected) {
            card->setSelected(selected);
            card->update();
        }
    }
}

void FilmShelfController::setCardInteraction(const QUuid& id, bool active)
{
    if (active) {
        m_interactions.insert(id);
        // A press may become a drag-out, which needs the file at once: a large item's copy
        // starts now, off the main thread, and the drag finds it made or on its way.
        const FilmRecord* record = m_store->record(id);
        // The record can be gone by the time of the press, hence the test for null.
        if (record && !record->isImage()) {
            // The result is not wanted here, so the callback is empty; the request is made only to
            // get the copy started.
            m_handOut->request(id, [](std::optional<QString>, const QString&) {});
        }
    } else if (m_interactions.remove(id) && m_interactions.isEmpty()) {
        // Runs when the last interaction ends: with two ids held, releasing the first does
        // nothing. An id that was never held does nothing either, since remove then returns false.
        syncHover();
    }
}

// Has to be called for records that leave the shelf, before the cards are reloaded, as
// discardRecords does.
void FilmShelfController::forgetRecords(const QSet<QUuid>& ids)
{
    for (const QUuid& id : ids) {
        // A card that is gone may never report the end of its gesture, and an id left behind would
        // keep collapseByUser and the breeze blocked.
        m_interactions.remove(id);
    }
    // The selection is emptied and does not pass to a neighbouring card.
    if (m_selectedID && ids.contains(*m_selectedID)) {
        m_selectedID.reset();
    }
}

} // namespace vq::shelf
