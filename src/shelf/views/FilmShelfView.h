#pragma once

#include "platform/ClockTask.h"
#include "shelf/import/ShelfImageSource.h"
#include "shelf/views/EffectsEngine.h"
#include "shelf/views/ShelfDropTarget.h"
#include "shelf/views/ShelfViewEffects.h"
#include "shelf/views/ShelfViewLayout.h"
#include "shelf/views/ShelfWindSway.h"
#include "shelf/views/ViewCursor.h"
#include "shelf/views/PictureCache.h"
#include "shelf/views/ShelfMultiAction.h"
#include "shelf/views/HiddenPictureRelease.h"
#include "skin/FlippedView.h"

#include <QCursor>
#include <QHash>
#include <QList>
#include <QMetaMethod>
#include <QPointer>
#include <QRectF>
#include <QUuid>

#include <array>
#include <functional>
#include <optional>

class QMimeData;

namespace vq::skin {
class HUDLabel;
} // namespace vq::skin

namespace vq::shelf {

class FilmCard;
class ShelfActionButton;
class ShelfActionFXView;
class ShelfCordView;
class ShelfDropGlass;
class ShelfHandle;
class ShelfPlaceholder;
class ShelfStatusView;
class ShelfUsageHint;

// The content of the shelf panel: the cord, the handle, the round buttons, the status pill, the
// usage hint and the cards. It keeps the shelf's visible state, lays everything out and reports
// every user action through its signals; it never touches the store.
class FilmShelfView : public skin::FlippedView {
    Q_OBJECT
public:
    explicit FilmShelfView(QWidget* parent = nullptr);
    ~FilmShelfView() override;

    // Children.
    ShelfCordView* cord() const { return m_cord; }
    ShelfDropGlass* dropGlass() const { return m_dropGlass; }
    ShelfHandle* handle() const { return m_handle; }
    ShelfStatusView* statusPill() const { return m_hint; }
    ShelfUsageHint* usageHint() const { return m_usageHint; }
    ShelfPlaceholder* placeholder() const { return m_empty; }
    ShelfActionButton* manageButton() const { return m_manage; }
    ShelfActionButton* pasteButton() const { return m_pasteImage; }
    ShelfActionButton* captureButton() const { return m_longShot; }
    ShelfActionFXView* actionFX() const { return m_actionFX; }
    const std::array<ShelfActionButton*, 2>& captureOptionButtons() const { return m_captureOptionButtons; }
    const QList<FilmCard*>& cards() const { return m_cards; }
    FilmCard* recentCapture() const;

    // State.
    bool collapsed() const { return m_collapsed; }
    bool selectMode() const { return m_selectMode; }
    int comparisonCount() const { return m_comparisonCount; }
    ShelfMultiAction preferredMultiAction() const { return m_preferredMultiAction; }
    bool darkAppearance() const { return m_darkAppearance; }
    double fusedHeaderOffset() const { return m_fusedHeaderOffset; }
    double fusedIslandPillHeight() const { return m_fusedIslandPillHeight; }
    std::optional<double> undoDiscardExpires() const { return m_undoDiscardExpires; }
    QString compareTitle() const { return m_compareTitle; }
    bool compareEnabled() const { return m_compareEnabled; }

    // Drop mode: a drag from outside is over the shelf (setAcceptingDrop, below).
    bool acceptingDrop() const { return m_acceptingDrop; }
    bool dropTargeted() const { return m_dropTargeted; }
    // The cards close up after a discard: they take no hover meanwhile and stand in their frames.
    bool compacting() const { return m_compacting; }
    void beginCompacting();
    void endCompacting();
    bool capturePickerOpen() const { return m_capturePickerOpen; }
    ShelfCaptureMode captureMode() const { return m_captureMode; }
    // The modes the open picker offers, in button order; empty while it is closed.
    const QList<ShelfCaptureMode>& captureOptionModes() const { return m_captureOptionModes; }
    bool supportsRegionRecording() const { return m_supportsRegionRecording; }
    void setSupportsRegionRecording(bool supports) { m_supportsRegionRecording = supports; }
    // Once every handle gesture was used often enough the handle shows no hint.
    bool handleActionHintSuppressed() const { return m_suppressHandleActionHint; }
    void setHandleActionHintSuppressed(bool suppressed) { m_suppressHandleActionHint = suppressed; }
    // The frames the cards keep after a discard until the shelf closes them up; none while the
    // cards rest in their own places.
    const std::optional<QHash<QUuid, QRectF>>& removalSlots() const { return m_removalSlots; }
    void holdRemovalSlots(QHash<QUuid, QRectF> frames) { m_removalSlots = std::move(frames); }
    void releaseRemovalSlots() { m_removalSlots.reset(); }

    // Whether anything listens to signal: a few actions fall back to the view's own handling.
    template <class Signal>
    bool hears(Signal signal) const
    {
        return isSignalConnected(QMetaMethod::fromSignal(signal));
    }

    // Composition and state.
    void setCollapsed(bool collapsed);
    void setDarkAppearance(bool dark);
    void setFusedHeader(double gapWidth, double pillHeight, double headerOffset);
    void dismissActionHint();
    // The delayed hint of the round button (or the handle) under p, in view coordinates.
    void updateActionHint(QPointF p, double now);
    const skin::HUDLabel* actionHint() const { return m_actionHint; }
    void triggerManageEcho();
    void clearManageEcho();

    // The effects engine: runs frames on the clock only while something moves (ShelfViewEffects).
    ShelfViewEffects& effects() { return m_effects; }
    void startEffects() { m_effects.start(); }
    void stepEffects(double now) { m_effects.step(now); }
    void stopEffects() { m_effects.stop(); }
    bool effectsActive() const { return m_effects.isActive(); }
    bool effectsRunning() const { return m_effects.isRunning(); }
    void applyEffectValues() { m_effects.applyValues(); }
    // The paste button's landing flash after items were hung on the shelf.
    void playPlusLanding() { m_effects.playPlusLanding(); }
    const ShelfEffectsEngine& effectsEngine() const { return m_effects.engine(); }
    // The shelf's cursors (ViewCursor): p in view coordinates, none while a card gesture or a menu
    // owns the pointer.
    void resolvePointerHover(std::optional<QPointF> p) { m_cursor.resolveHover(p); }
    void releaseHandCursor(bool commitArrow = false, bool refreshWindow = false)
    {
        m_cursor.releaseHand(commitArrow, refreshWindow);
    }
    // After a discard the arrow stays until the pointer moves away from where it was.
    void lockDiscardArrow(std::optional<QPointF> point, std::optional<QPointF> screenPoint)
    {
        m_cursor.lockDiscardArrow(point, screenPoint);
    }
    bool canTakeKeyForCursor() const { return m_cursor.canTakeKey(); }
    bool hintedHandle() const { return m_hintedHandle; }
    const std::optional<QCursor>& cursorBeforeHand() const { return m_cursor.beforeHand(); }
    const std::optional<QPointF>& discardArrowLockScreenPoint() const { return m_cursor.discardArrowLockScreenPoint(); }
    // The drop destination (ShelfDropTarget).
    ShelfDropTarget& dropTarget() { return m_dropTarget; }
    const ShelfDropTarget& dropTarget() const { return m_dropTarget; }
    // The action to answer a drag with, or none when it may not land here.
    std::optional<Qt::DropAction> dragOperation(const QMimeData& data, Qt::DropActions offered, quint64 sequence)
    {
        return m_dropTarget.dragOperation(data, offered, sequence);
    }
    bool beginDropTargeting(quint64 sequence, bool force) { return m_dropTarget.beginTargeting(sequence, force); }
    void endDropTargeting() { m_dropTarget.endTargeting(); }
    // The drag left: the highlight goes 0.18 s later unless it comes back.
    void scheduleDropExit() { m_dropTarget.scheduleExit(); }
    // Reads the dropped items and hands them on; false when the drop is refused.
    bool performDrop(const QMimeData& data) { return m_dropTarget.performDrop(data); }
    void updateDropGlass() { m_dropTarget.updateGlass(); }
    // Drop mode and the drag being over the view; both react only to a change.
    void setAcceptingDrop(bool accepting) { m_dropTarget.setAcceptingDrop(accepting); }
    void setDropTargeted(bool targeted) { m_dropTarget.setDropTargeted(targeted); }
    void setCapturePickerOpen(bool open);
    // The open picker's options that show, in order (none while it is closed or collapsed).
    QList<ShelfActionButton*> visibleCaptureOptionButtons() const;
    // The capture button and its shown options grown by 4 points: a press outside closes the
    // picker. Empty while it is closed.
    QRectF capturePickerRect() const;
    // The capture button's hold goes on as a drag (view coordinates): the option under the
    // pointer lights up and names itself; the release over an option chooses it, over the
    // capture button keeps the picker open, anywhere else closes it.
    void trackCapturePickerDrag(QPointF p);
    void finishCapturePickerDrag(QPointF p);
    // The options springing out of the capture button as the picker opens (not under reduced
    // motion); each later option starts 25 ms after the one before.
    bool pickerEntranceRunning() const { return m_pickerEntrance.isPending(); }
    // The idle sway t seconds after it began; resetWind straightens every card and the cord.
    void applyBreeze(double t) { m_wind.apply(t); }
    void resetWind() { m_wind.reset(); }
    void applyCaptureMode(ShelfCaptureMode mode, bool pulse = false);

    // Cards, status and selection.
    void setCards(const QList<FilmCard*>& cards);
    // A card's drag-out began or ended: its hanger is released meanwhile and the cord plucked.
    void cardDragStateChanged(int index, bool dragging, double amplitude);
    void setStatus(const QString& text, bool showsEllipsisBadge, bool offersUndo);
    void updateSelectionStatus(bool selectMode, int comparisonCount, ShelfMultiAction action);
    void setUndoAvailable(bool available, std::optional<double> expires);
    void setRecentCaptureHighlight(bool show);
    void updateUsageHintVisibility();
    // Cards received their pictures: the latest capture and the row may change.
    void cardThumbnailsChanged();

    // Layout (ShelfViewLayout).
    QList<QRectF> cardRestingFrames(double width) const { return m_layout.cardRestingFrames(width); }
    double preferredWidth() const { return m_layout.preferredWidth(); }
    double preferredHeight(double width) const { return m_layout.preferredHeight(width); }
    std::optional<QRectF> incomingSlotRect(double width) const { return m_layout.incomingSlotRect(width); }
    void layoutStatusPill() { m_layout.layoutStatusPill(); }
    void beginRemovalSlots() { m_layout.beginRemovalSlots(); }
    // The whole layout pass, run on every resize and whenever the state asks for it.
    void layoutShelf();
    void logSelectionLayout() const { m_layout.logSelectionLayout(); }
    void setNeedsLayout();
    // The panel is see-through (a compositor runs): the shelf draws no backdrop of its own.
    bool translucentPanel() const;
    // The card width a card asks for: 82 to 176 pt.
    static double cardWidth(const FilmCard& card) { return ShelfViewLayout::cardWidth(card); }

Q_SIGNALS:
    // The handle's click, the upward scroll: collapse a revealed shelf, reveal a collapsed one.
    void collapseRequested();
    // After a handle click on a revealed shelf, once the collapse was asked for.
    void handleCollapsed();
    void hideRequested();
    void manageRequested();
    void handleMenuRequested(QPointF anchor);
    void compareRequested();
    void clearComparisonRequested();
    void stitchVerticalRequested();
    void stitchHorizontalRequested();
    void airDropRequested();
    void pasteImageRequested();
    // The capture button's click (with its picker closed), its long press and the picker's choice.
    void captureRequested();
    void captureModePickerRequested();
    void captureModeToggleRequested();
    void captureModeSelected(ShelfCaptureMode mode);
    // One dropped item goes to imageDropped; several to sourcesDropped when heard.
    void imageDropped(const ShelfImageSource& source);
    void sourcesDropped(const QList<ShelfImageSource>& sources);
    void dropFailed(const QString& text);
    // The undo offer's time ran out; unheard, the view takes the offer down itself.
    void undoExpired();

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Scrolling up over the open shelf collapses it, once per gesture.
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    friend class ShelfDropTarget; // the one writer of drop mode
    FilmCard* findRecentCapture() const;

    ShelfDropGlass* m_dropGlass = nullptr;
    platform::ClockTask m_pickerEntrance;
    double m_pickerEntranceStart = 0;
    void startPickerEntrance();
    void stepPickerEntrance();
    void stopPickerEntrance();
    ShelfCordView* m_cord = nullptr;
    ShelfHandle* m_handle = nullptr;
    ShelfActionButton* m_manage = nullptr;
    ShelfActionButton* m_pasteImage = nullptr;
    ShelfActionButton* m_longShot = nullptr;
    std::array<ShelfActionButton*, 2> m_captureOptionButtons{};
    ShelfStatusView* m_hint = nullptr;
    ShelfActionFXView* m_actionFX = nullptr;
    ShelfPlaceholder* m_empty = nullptr;
    ShelfUsageHint* m_usageHint = nullptr;
    skin::HUDLabel* m_actionHint = nullptr;
    QList<FilmCard*> m_cards;
    QPointer<FilmCard> m_recentCapture;

    bool m_collapsed = true;
    bool m_selectMode = false;
    int m_comparisonCount = 0;
    ShelfMultiAction m_preferredMultiAction = ShelfMultiAction::stitchVertical;
    bool m_darkAppearance = false;
    double m_fusedHeaderOffset = 0;
    double m_fusedIslandPillHeight = 24;
    std::optional<double> m_undoDiscardExpires;
    QString m_compareTitle;
    bool m_compareEnabled = false;
    bool m_acceptingDrop = false;
    bool m_dropTargeted = false;
    bool m_compacting = false;
    ShelfCaptureMode m_captureMode = ShelfCaptureMode::region;
    QList<ShelfCaptureMode> m_captureOptionModes;
    bool m_supportsRegionRecording = true;
    bool m_suppressHandleActionHint = false;
    ViewCursor m_cursor{*this};
    bool m_capturePickerOpen = false;
    std::optional<QHash<QUuid, QRectF>> m_removalSlots;
    bool m_layoutPending = false;
    void showActionHint(const QString& text, const QRectF& target);
    QPointer<ShelfActionButton> m_hintedAction;
    bool m_hintedHandle = false;
    double m_hintStarted = 0;
    double m_upwardScrollAccum = 0;
    bool m_collapsedDuringScrollGesture = false;
    CachedPicture m_backdrop;
    HiddenPictureRelease m_pictureRelease;
    ShelfViewEffects m_effects{*this};
    ShelfDropTarget m_dropTarget{*this};
    ShelfWindSway m_wind{*this};
    ShelfViewLayout m_layout{*this};
};

} // namespace vq::shelf
