// After a discard the shelf keeps its width and the gaps until the pointer is off the controls;
// then the panel and the cards glide to their compact places in 0.26 s.
#include "shelf/controller/RemovalCompaction.h"

#include "platform/Clock.h"
#include "platform/GlobalCoordinates.h"
#include "platform/Pointer.h"
#include "platform/Screens.h"
#include "platform/Services.h"
#include "shelf/controller/FilmShelfController.h"
#include "shelf/store/FilmStore.h"
#include "shelf/views/FilmCard.h"
#include "shelf/views/FilmShelfView.h"
#include "shelf/views/ShelfWindow.h"
#include "shelf/views/ViewPointer.h"
#include "skin/Motion.h"

namespace vq::shelf {

namespace {

constexpr double kCompactionDuration = 0.26;
constexpr double kCompactionStep = 1.0 / 60.0;

} // namespace

QList<RemovalMove> zipRemovalMoves(const QList<QUuid>& cards, const QList<QRectF>& targets,
                                   const std::optional<QHash<QUuid, QRectF>>& slots)
{
    QList<RemovalMove> moves;
    const qsizetype n = std::min(cards.size(), targets.size());
    for (qsizetype i = 0; i < n; ++i) {
        const QRectF start = slots && slots->contains(cards[i]) ? slots->value(cards[i]) : targets[i];
        moves.append({cards[i], start, targets[i]});
    }
    return moves;
}

QRectF interpolateRect(const QRectF& a, const QRectF& b, double f)
{
    return {a.x() + (b.x() - a.x()) * f, a.y() + (b.y() - a.y()) * f, a.width() + (b.width() - a.width()) * f,
            a.height() + (b.height() - a.height()) * f};
}

bool FilmShelfController::compactionBlocked()
{
    return m_view->acceptingDrop || !m_interactions.isEmpty() || m_managementOpen
        || platform::service<platform::Pointer>().state().anyDown;
}

void FilmShelfController::startRemovalCompactionIfReady(QPointF p, double now)
{
    if (!m_removalFrame || !m_view->removalSlots) {
        return;
    }
    if (compactionBlocked()) {
        endRemovalCompaction();
        return;
    }
    if (m_removalTimer.isPending() || now < m_removalReadyAt) {
        return;
    }
    const QRectF panel = platform::GlobalCoordinates::current().rectFromQt(QRectF(m_window->geometry()));
    const QPointF q(p.x() - panel.left(), panel.top() + panel.height() - p.y());
    if (isInteractivePoint(*m_view, q)) {
        return;
    }
    if (reducedMotion()) {
        endRemovalCompaction();
        m_removalFrame.reset();
        m_view->removalSlots.reset();
        m_view->layoutShelf();
        applyPresentation(false);
        return;
    }
    const auto target = shelfFrame();
    if (!target) {
        endRemovalCompaction();
        m_removalFrame.reset();
        m_view->removalSlots.reset();
        m_view->layoutShelf();
        return;
    }
    QList<QUuid> ids;
    for (const FilmCard* card : m_view->cards()) {
        ids.append(card->record().id);
    }
    const QList<RemovalMove> moves = zipRemovalMoves(ids, m_view->cardRestingFrames(target->width()), m_view->removalSlots);
    if (!m_view->compacting) {
        for (FilmCard* card : m_view->cards()) {
            card->suppressHover = true;
            card->setHot(false, false);
            card->isPressedDown = false;
            card->setGeometry(card->restingFrame.toAlignedRect());
        }
    }
    m_view->compacting = true;
    const QRectF startFrame = *m_removalFrame;
    const QRectF targetFrame = *target;
    const double startedAt = now;
    const QPointer<FilmShelfController> self(this);
    m_removalTimer.every(kCompactionStep, [self, moves, startedAt, startFrame, targetFrame] {
        if (self) {
            self->stepRemovalCompaction(moves, startedAt, startFrame, targetFrame);
        }
    });
}

void FilmShelfController::stepRemovalCompaction(const QList<RemovalMove>& moves, double startedAt,
                                                const QRectF& startFrame, const QRectF& targetFrame)
{
    if (compactionBlocked()) {
        endRemovalCompaction();
        return;
    }
    const double t = std::max(0.0, (now() - startedAt) / kCompactionDuration);
    if (t >= 1 || reducedMotion()) {
        finishRemovalCompaction();
        return;
    }
    const double e = smoothstep(t);
    const QRectF frame = interpolateRect(startFrame, targetFrame, e);
    m_removalFrame = frame;
    QHash<QUuid, QRectF> slots;
    for (const RemovalMove& move : moves) {
        slots.insert(move.id, interpolateRect(move.start, move.target, e));
    }
    m_view->removalSlots = slots;
    const QRect geometry = platform::GlobalCoordinates::current().rectToQt(frame).toAlignedRect();
    if (m_window->geometry() != geometry) {
        m_window->setGeometry(geometry);
    }
    m_view->layoutShelf();
}

void FilmShelfController::finishRemovalCompaction()
{
    endRemovalCompaction();
    m_removalFrame.reset();
    m_view->removalSlots.reset();
    m_view->setNeedsLayout();
    if (shouldReportEmptyReveal()) {
        m_revealState = ShelfRevealState::collapsed(false);
        applyPresentation(false);
        if (auto screen = targetScreen()) {
            onEmptyShelfReveal(screen, m_store->canUndoDiscard());
        }
        return;
    }
    applyPresentation(false);
    if (m_store->records().isEmpty() && m_store->canUndoDiscard()) {
        refreshUndoState();
        playUndoRipple(true);
    }
}

} // namespace vq::shelf
