// After a discard the shelf keeps its width and the gaps until the pointer is off the controls;
// then the panel and the cards glide to their compact places in 0.26 s.
#include "shelf/controller/RemovalCompaction.h"

#include "foundation/Weakly.h"
#include "platform/Clock.h"
#include "platform/GlobalCoordinates.h"
#include "platform/Pointer.h"
#include "platform/Services.h"
#include "shelf/ShelfLog.h"
#include "shelf/controller/DiscardUndo.h"
#include "shelf/controller/FilmShelfController.h"
#include "shelf/controller/ManageMenu.h"
#include "shelf/controller/ShelfPresentation.h"
#include "shelf/store/FilmStore.h"
#include "shelf/views/FilmCard.h"
#include "shelf/views/FilmShelfView.h"
#include "shelf/views/ShelfWindow.h"
#include "shelf/views/ViewPointer.h"
#include "skin/Motion.h"

namespace vq::shelf {

namespace {

constexpr double kCompactionDuration = 0.26;
// About 16 steps fill the 0.26 s; the position comes from the clock, so a late step does not
// lengthen the glide.
constexpr double kCompactionStep = 1.0 / 60.0;

} // namespace

RemovalCompaction::RemovalCompaction(FilmShelfController& shelf, FilmStore& store, FilmShelfView& view,
                                     ShelfWindow& window)
    : m_shelf(shelf), m_store(store), m_view(view), m_window(window)
{
}

void RemovalCompaction::hold(const QRectF& panelFrame, double readyAt)
{
    // Later discards during the same hold must not replace the frame, or the panel would lose the
    // width it had before the first one. They do replace m_readyAt.
    if (!m_frame) {
        m_frame = panelFrame;
        m_view.beginRemovalSlots();
    }
    m_readyAt = readyAt;
}

bool RemovalCompaction::blocked()
{
    return m_view.acceptingDrop() || m_shelf.hasInteractions() || m_shelf.manageMenu().isOpen()
        || platform::service<platform::Pointer>().state().anyDown;
}

// Called again and again with the pointer's position. It starts at most one glide, and each early
// return leaves the decision to a later call.
void RemovalCompaction::startIfReady(QPointF p, double now)
{
    FilmShelfView& view = m_view;
    if (!m_frame || !view.removalSlots()) {
        return;
    }
    // Stops the timer but keeps the frame and the slots, so a later call can start again from
    // where the shelf stands.
    if (blocked()) {
        end();
        return;
    }
    if (m_timer.isPending() || now < m_readyAt) {
        return;
    }
    const QRectF panel = platform::GlobalCoordinates::current().rectFromQt(QRectF(m_window.geometry()));
    // Flips y into the view's downward coordinates. With the panel at left 100, top 200 and height
    // 300, the point (150, 450) becomes (50, 50).
    const QPointF q(p.x() - panel.left(), panel.top() + panel.height() - p.y());
    if (isInteractivePoint(view, q)) {
        return;
    }
    // No glide here: the held frame and slots are given up first, then the shelf is laid out and
    // presented in its final place.
    if (skin::reducedMotion()) {
        end();
        m_frame.reset();
        view.releaseRemovalSlots();
        view.layoutShelf();
        m_shelf.presentation().applyPresentation(false);
        return;
    }
    const auto target = m_shelf.presentation().shelfFrame();
    if (!target) {
        end();
        m_frame.reset();
        view.releaseRemovalSlots();
        view.layoutShelf();
        return;
    }
    QList<QUuid> ids;
    for (const FilmCard* card : view.cards()) {
        ids.append(card->record().id);
    }
    // Targets are computed for the panel's final width, while the starts come from the held slots,
    // so the cards and the panel arrive together.
    const QList<RemovalMove> moves = zipRemovalMoves(ids, view.cardRestingFrames(target->width()), view.removalSlots());
    view.beginCompacting();
    qCDebug(lcShelf) << "the shelf starts closing up after a discard";
    // A copy, because step() overwrites m_frame: easing from a moving start would distort the
    // curve.
    const QRectF startFrame = *m_frame;
    const QRectF targetFrame = *target;
    const double startedAt = now;
    m_timer.every(kCompactionStep,
                  foundation::weakly(m_shelf, [moves, startedAt, startFrame, targetFrame](FilmShelfController& shelf) {
                      shelf.removalCompaction().step(moves, startedAt, startFrame, targetFrame);
                  }));
}

void RemovalCompaction::step(const QList<RemovalMove>& moves, double startedAt, const QRectF& startFrame,
                             const QRectF& targetFrame)
{
    if (blocked()) {
        end();
        return;
    }
    // Time before the start counts as 0. After 0.065 s t is 0.25, which smoothstep turns into
    // about 0.156 of the way.
    const double t = std::max(0.0, (platform::service<platform::Clock>().uptime() - startedAt) / kCompactionDuration);
    if (t >= 1 || skin::reducedMotion()) {
        finish();
        return;
    }
    const double e = smoothstep(t);
    const QRectF frame = interpolateRect(startFrame, targetFrame, e);
    // Kept up to date so that a glide stopped halfway can resume from this frame instead of
    // jumping back.
    m_frame = frame;
    QHash<QUuid, QRectF> slots;
    for (const RemovalMove& move : moves) {
        slots.insert(move.id, interpolateRect(move.start, move.target, e));
    }
    FilmShelfView& view = m_view;
    view.holdRemovalSlots(slots);
    // Rounds outward to whole pixels, so neighbouring steps can give the same geometry and need no
    // window change. The cards are still laid out on every step.
    const QRect geometry = platform::GlobalCoordinates::current().rectToQt(frame).toAlignedRect();
    if (m_window.geometry() != geometry) {
        m_window.setGeometry(geometry);
        // The window manager moves the window later: tests wait until the server has it here.
        qCDebug(lcShelf) << "shelf panel at" << geometry;
    }
    view.layoutShelf();
}

void RemovalCompaction::finish()
{
    // The hold must be gone before the presentation is applied; a shelf that folds because it is
    // empty needs nothing further.
    abandon();
    qCDebug(lcShelf) << "the shelf closed up after a discard";
    if (m_shelf.presentation().foldEmptyShelf()) {
        return;
    }
    m_shelf.presentation().applyPresentation(false);
    // An empty shelf that stayed open still has a discard to undo, so the undo state is refreshed
    // and its ripple played.
    if (m_store.records().isEmpty() && m_store.canUndoDiscard()) {
        m_shelf.discardUndo().refreshUndoState();
        m_shelf.presentation().playUndoRipple(true);
    }
}

void RemovalCompaction::end()
{
    m_timer.cancel();
    m_view.endCompacting();
}

void RemovalCompaction::abandon()
{
    // With nothing held the layout stands as it is: a capture hiding the shelf comes here first,
    // and a layout queued then would run while the screen is read.
    const bool held = m_timer.isPending() || m_frame || m_view.removalSlots() || m_view.compacting();
    end();
    m_frame.reset();
    m_view.releaseRemovalSlots();
    if (held) {
        m_view.setNeedsLayout();
    }
}

} // namespace vq::shelf
