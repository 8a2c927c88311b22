#pragma once

#include "platform/Clock.h"
#include "platform/ClockTask.h"
#include "platform/ScreenInfo.h"
#include "shelf/controller/ShelfOpening.h"
#include "shelf/controller/ShelfRevealState.h"
#include "shelf/controller/ShelfStitchPreview.h"
#include "shelf/import/ImportResolution.h"
#include "shelf/store/FilmStore.h"
#include "shelf/store/FilmRecord.h"
#include "shelf/views/ShelfMultiAction.h"
#include "shelf/views/StackDragImage.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSet>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace vq::skin {
class PirkPopup;
} // namespace vq::skin
namespace vq::platform {
class Preferences;
} // namespace vq::platform

namespace vq::shelf {
class Pasteboard;

class CaptureArrival;
class FilmCard;
class DeferredImageWrites;
class DiscardUndo;
class FilmShelfView;
class HandOutCopies;
class ManageMenu;
class PointerWiring;
class RemovalCompaction;
class ShelfBreeze;
class ShelfCaptureButton;
class ShelfCards;
class ShelfHandleHints;
class ShelfImports;
class ShelfItemActions;
class ShelfPdfActions;
class ShelfPresentation;
class ShelfRecordEdits;
class ShelfSelection;
class ShelfStitchHandOff;
class StackDrag;
class ShelfPointerTick;
class ShelfThumbnails;
class ShelfWindow;

// The one object behind the film shelf: it owns the store, the panel and its view, decides when
// the shelf is shown, turns records into cards and carries out the actions on them. The shell
// creates it once at launch, calls its operations and connects to its signals. Main thread only.
class FilmShelfController : public QObject {
    Q_OBJECT
public:
    // Opens the store in folder, or in the default folder (moving a former "Pirk/FilmShelf"
    // there first). Throws the store's PirkError; nothing is created then (no panel, no timers).
    FilmShelfController(std::optional<QString> folder, platform::Preferences& preferences, QObject* parent = nullptr);
    ~FilmShelfController() override;

    // For the shell and the tests: the collaborators are handed these when they are made.
    FilmStore& store() { return *m_store; }
    ShelfWindow& window() { return *m_window; }
    FilmShelfView& view() { return *m_view; }

    // Preferences.
    bool isShelfEnabled() const;
    bool isPaused() const;
    // Enabled, not paused, not suspended.
    bool isActive() const;
    void setPaused(bool paused);
    void setDarkCord(bool dark);
    void restoreDefaults(bool announce);
    // The handle's gesture hints and their retirement.
    ShelfHandleHints& handleHints() { return *m_handleHints; }
    // The idle sway: its switch (ShelfSettings::breezeEnabled), the scheduling pass run after every
    // pointer tick, and the stop that every touch of the shelf makes.
    bool isBreezeEnabled() const;
    void setBreezeEnabled(bool on);
    bool breezeAllowed() const;
    void updateBreeze();
    void stopBreeze();
    ShelfBreeze& breeze() { return *m_breeze; }
    // The next sway waits the shorter first time (set whenever the shelf comes back).
    bool breezeNeedsIntroduction() const;
    // Set: stands in for the desktop's reduced-motion setting (none follows it).
    void overrideReducedMotion(std::optional<bool> reduced) { m_breezeReduceMotionOverride = reduced; }

    // Presentation: reveal and collapse, the frame, the screen followed (ShelfPresentation).
    ShelfPresentation& presentation() { return *m_presentation; }
    void reveal(double hold);
    void suspend();
    // Hidden for a capture: nothing shows and the tick stops until endSuspension(), which brings
    // a revealed shelf back at once.
    bool isSuspended() const;
    void endSuspension();
    // Collapses at once, without the fade (the island takes the top of the screen).
    void collapseQuietly();
    bool isRevealed() const;
    const ShelfRevealState& revealState() const;
    // Puts the shelf in a reveal state as it stands, without presenting it (applyPresentation does).
    void setRevealState(const ShelfRevealState& state);
    void showStatus(const QString& text, double seconds);
    // The status line shows text until another text comes (no hold ends it).
    void showLastingStatus(const QString& text);
    // The status line's current text stays for seconds; then runs unless another text came first.
    void holdStatus(double seconds, std::function<void(FilmShelfController&)> then);
    bool isStatusHeld() const { return m_statusWork != 0; }
    // The pointer tick's schedule; stop leaves it off. (The tick itself follows the pointer.)
    void schedulePointerTick(double interval, bool stop = false);
    double currentTickInterval() const;
    ShelfPointerTick& pointerTick() { return *m_pointerTick; }
    // Hovers what lies under the pointer now, without waiting for it to move (none at shutdown).
    void syncHover();

    // Cards and thumbnails (ShelfCards).
    void reloadCards();
    FilmCard* makeCard(int index, const FilmRecord& record);
    // The selection marks a new or kept card takes from the controller.
    void configureCard(FilmCard& card, const FilmRecord& record);
    ShelfThumbnails& thumbnails() { return *m_thumbnails; }
    HandOutCopies& handOutCopies() { return *m_handOut; }
    void scheduleIdleThumbnailPurge();
    void cancelIdleThumbnailPurge();
    void purgeIdleThumbnails();
    // A card made elsewhere (a capture): its thumbnail kept, the card focused and shown.
    void showNewCard(const QUuid& id, const QImage& thumbnail);
    void focusCard(const QUuid& id);
    // Rebuilds the cards after something was hung, with focus (none: no card) focused.
    void showHung(const std::optional<QUuid>& focus);
    // The arrival swing of a new card, the handle's pulse and the paste button's landing.
    void greetArrival(const std::optional<QUuid>& id);
    // The focused card's record, if any.
    std::optional<QUuid> selectedID() const { return m_selectedID; }
    void setCardInteraction(const QUuid& id, bool active);
    // The gestures under way (a pressed card, a drag): while any runs the shelf stays as it is.
    bool hasInteractions() const { return !m_interactions.isEmpty(); }
    bool isInteracting(const QUuid& id) const { return m_interactions.contains(id); }
    qsizetype interactionCount() const { return m_interactions.size(); }
    // Forgets the gestures under way: their cards are made anew on the next reload.
    void endGestures() { m_interactions.clear(); }
    // A gesture that is no card's (a stack drag) holds the shelf as a pressed card does.
    void holdGesture(const QUuid& id) { m_interactions.insert(id); }
    void releaseGesture(const QUuid& id) { m_interactions.remove(id); }
    // Records that went: neither a gesture nor the focus stays on them.
    void forgetRecords(const QSet<QUuid>& ids);
    std::optional<QRectF> cardScreenFrame(const QUuid& id);

    // The multi-selection and select mode.
    ShelfSelection& selection() { return *m_selection; }
    // Joining images into a new film for the stitch preview.
    ShelfStitchHandOff& stitching() { return *m_stitching; }

    // Item actions (ShelfItemActions).
    ShelfItemActions& itemActions() { return *m_itemActions; }
    // Focuses the record without rebuilding the cards (the next reload shows it).
    void setSelectedID(const std::optional<QUuid>& id) { m_selectedID = id; }
    void openRecord(const QUuid& id, bool edit, std::optional<QRectF> anchor = std::nullopt);
    // An opened image whose file did not decode after all: said as for a file that went.
    void openedImageUnreadable(const QUuid& id);
    QString saveToDefaultFolder(const QUuid& id);
    // Where the last opened card stood on the screen (global, y-up): the editor opens from there.
    std::optional<QRectF> lastRecallAnchor() const;

    // Discarding films and the undo that brings them back.
    DiscardUndo& discardUndo() { return *m_discardUndo; }
    // The cards closing up after a discard.
    RemovalCompaction& removalCompaction() { return *m_removalCompaction; }
    // Dragging the stack, or the chosen images, out from the handle.
    StackDrag& stackDrag() { return *m_stackDrag; }
    // The manage and handle menus and their whole-shelf actions.
    ManageMenu& manageMenu() { return *m_manageMenu; }
    // The menus, the discard and the cursor as the pointer reaches them.
    PointerWiring& pointerWiring() { return *m_pointerWiring; }

    // The cards' PDF actions.
    ShelfPdfActions& pdfActions() { return *m_pdfActions; }

    // The capture button, its mode and picker.
    ShelfCaptureButton& captureButton() { return *m_captureButton; }

    // Imports (ShelfImports): resolved off the main thread, one import at a time; they return at once.
    void importSource(const ShelfImageSource& source);
    // Hangs what the clipboard holds (the paste button, the menu's paste row); a refusal is
    // said on the status pill.
    void paste();
    void paste(const Pasteboard& board);
    // done, when given, hears how the import ended: empty once hung, else what the shelf said.
    // notSent: sources handed over beyond these that never arrived, counted among those left out.
    void importSources(const QList<ShelfImageSource>& sources, std::function<void(const QString& failure)> done = {},
                       qsizetype notSent = 0);
    bool isImporting() const;
    // Writes every edited image still waiting for its write, now (the quit).
    void flushPendingWrites();
    // An edited image (the editor, the comparison): the card shows it at once and its file is
    // written after a quiet moment. revision none means the next one.
    void replaceImage(const QUuid& id, const QImage& image, std::optional<qint64> revision = std::nullopt);
    // The editor's delete: the record and its files go, its pending edit written first.
    void removeRecord(const QUuid& id);
    DeferredImageWrites& deferredWrites() { return *m_deferredWrites; }
    // A recording just saved at savedPath: a copy goes into the store (the saved file becomes its
    // saved copy) and its card is hung. done runs on the main thread with the error's message,
    // if any; the recording stays where it was saved in every case. Not refused while an import
    // runs; a switched-off shelf stays off.
    void hangRecording(const QString& savedPath, std::function<void(std::optional<QString> error)> done);
    // Images received into Downloads, already decoded: the first ten are hung in order (not
    // refused while an import runs) and done hears, on the main thread, the paths of those hung.
    void hangAirDropItems(const QList<QPair<QString, QImage>>& items, bool keepInFinder,
                          std::function<void(const QSet<QString>& hung)> done);
    // How an import reads an image (a test puts a slow or failing one in place).
    void setImageLoader(ShelfImageLoaderFunction loader);
    // A new capture's card: it swings in, and the handle pulses while the shelf is on show.
    void playCaptureArrival(const QUuid& id);
    // Takes a capture in: its file, its record, its card and how the shelf greets it.
    CaptureArrival& captureArrival() { return *m_captureArrival; }
    bool isWindowVisible() const;

    using StitchPreview = ShelfStitchPreview;
    // Whether something holds back the top-edge reveal at point (global, y-up), asked on every
    // pointer tick while the shelf is collapsed. Unset: nothing does.
    void setTopRevealSuppression(std::function<bool(QPointF point)> suppresses);
    bool suppressesTopReveal(QPointF point) const;
    // Whether the shell listens for an empty shelf's reveal (it shows that state itself then).
    bool hearsEmptyReveal() const;

Q_SIGNALS:
    void expandedChanged(bool expanded);
    // The shelf would reveal on screen while it holds nothing.
    void emptyShelfRevealed(const platform::ScreenRef& screen, bool canUndo);
    // An outside drag nears the collapsed shelf's drop zone on screen (or no longer does).
    void externalDragBeckonChanged(bool beckoning, const platform::ScreenRef& screen);
    // The handle's hide: heard, the shell pauses the shelf; unheard, the shelf pauses itself.
    void pauseRequested();
    void regionShotRequested();
    void longShotRequested();
    void regionRecordingRequested();
    // The records the shelf holds now, after every rebuild of its cards.
    void recordsChanged(const QSet<QUuid>& ids);
    // The "编辑" row (edit) and a double click (recall) on an image card.
    void editRequested(const QUuid& id, const ShelfOpening& opening);
    void recallRequested(const QUuid& id, const ShelfOpening& opening);
    void compareRequested(const QList<QUuid>& ids, const QList<QImage>& images);
    // A preview opened on a stitch's stand-in: its composition hung as preview.id, or failed.
    void stitchComposed(const ShelfStitchPreview& preview);
    void stitchFailed(const QUuid& id);

private:
    void wireView();
    void collapseByUser();
    void cancelTask(platform::Clock::TaskId& task);
    double now() const;

    platform::Preferences& m_preferences;
    std::function<bool(QPointF)> m_suppressesTopReveal;
    std::optional<bool> m_breezeReduceMotionOverride;
    QSet<QUuid> m_interactions;
    FilmShelfView* m_view = nullptr; // owned by the window
    std::unique_ptr<FilmStore> m_store;
    // Before the store goes: its background writes end first.
    std::unique_ptr<ShelfThumbnails> m_thumbnails;
    // Before the store goes too: its copies are made from the store's files.
    std::unique_ptr<HandOutCopies> m_handOut;
    // Before the store goes too: a write still waiting is dropped, not committed.
    std::unique_ptr<DeferredImageWrites> m_deferredWrites;
    // Before the store goes too: its pool work ends first. After the window goes, whose teardown
    // still asks whether an import runs.
    std::unique_ptr<ShelfImports> m_imports;
    // After the window goes too: its cards' signals still reach this while the window goes.
    std::unique_ptr<ShelfCards> m_cards;
    // After the window goes too: its teardown still asks whether the shelf is revealed or suspended.
    std::unique_ptr<ShelfPresentation> m_presentation;
    std::unique_ptr<ShelfWindow> m_window;
    std::unique_ptr<ShelfItemActions> m_itemActions;
    std::unique_ptr<ShelfRecordEdits> m_recordEdits;
    std::unique_ptr<ShelfPointerTick> m_pointerTick;
    std::unique_ptr<ShelfBreeze> m_breeze;
    std::unique_ptr<ManageMenu> m_manageMenu;
    std::unique_ptr<ShelfPdfActions> m_pdfActions;
    std::unique_ptr<ShelfHandleHints> m_handleHints;
    std::unique_ptr<ShelfCaptureButton> m_captureButton;
    std::unique_ptr<ShelfSelection> m_selection;
    std::unique_ptr<ShelfStitchHandOff> m_stitching;
    std::unique_ptr<DiscardUndo> m_discardUndo;
    std::unique_ptr<RemovalCompaction> m_removalCompaction;
    std::unique_ptr<StackDrag> m_stackDrag;
    std::unique_ptr<PointerWiring> m_pointerWiring;
    std::unique_ptr<CaptureArrival> m_captureArrival;

    std::optional<QUuid> m_selectedID;
    platform::Clock::TaskId m_statusWork = 0;
    QMetaObject::Connection m_screensConnection;
};

} // namespace vq::shelf
