// The shelf view as the destination of outside drags: drop mode, the highlight, the drop.
#include "shelf/views/FilmShelfView.h"

#include "foundation/PirkError.h"
#include "platform/Pointer.h"
#include "platform/Services.h"
#include "shelf/ShelfLog.h"
#include "shelf/import/Pasteboard.h"
#include "shelf/import/ShelfSources.h"
#include "shelf/views/ShelfCordView.h"
#include "shelf/views/ShelfDropGlass.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QPointer>

namespace vq::shelf {

namespace {

constexpr double kDropExitDelay = 0.18;
constexpr double kDropPluck = 3.6;

// The desktop's count of drags begun: one value per drag, the same on every move of it.
quint64 currentDragSequence()
{
    return platform::service<platform::Pointer>().dragChangeCount();
}

} // namespace

// The data is examined only for a sequence not yet adopted; later moves of an adopted drag skip
// canHang. A refused drag leaves nativeDragSequence as it was, so asking about it again examines
// it again.
std::optional<Qt::DropAction> FilmShelfView::dragOperation(const QMimeData& data, Qt::DropActions offered,
                                                           quint64 sequence)
{
    bool ok = nativeDragSequence == sequence;
    if (!ok) {
        const bool actions = offered & (Qt::CopyAction | Qt::LinkAction | Qt::MoveAction);
        ok = actions && ShelfImageLoader::canHang(MimePasteboard(data));
    }
    if (!beginDropTargeting(sequence, ok)) {
        return std::nullopt;
    }
    // Copy wins over link and link over move: an offer of link and move is answered with link.
    if (offered & Qt::CopyAction) {
        return Qt::CopyAction;
    }
    return offered & Qt::LinkAction ? Qt::LinkAction : Qt::MoveAction;
}

bool FilmShelfView::beginDropTargeting(quint64 sequence, bool force)
{
    // Without force only the drag already adopted passes, and a refusal changes no state.
    if (!force && nativeDragSequence != sequence) {
        return false;
    }
    // A new generation voids an exit still waiting, so a drag that comes back within the delay
    // keeps its highlight.
    ++dropExitGeneration;
    m_dropExitWork.cancel();
    if (nativeDragSequence != sequence) {
        qCDebug(lcShelf) << "a drag is over the shelf";
    }
    nativeDragSequence = sequence;
    // Drop mode has to come first: setDropTargeted plucks the cord at incomingSlotRect, which
    // gives no slot until acceptingDrop is set.
    setAcceptingDrop(true);
    setDropTargeted(true);
    return true;
}

void FilmShelfView::endDropTargeting()
{
    ++dropExitGeneration;
    m_dropExitWork.cancel();
    nativeDragSequence.reset();
    setDropTargeted(false);
    setAcceptingDrop(false);
}

// Only the highlight is taken down later. Drop mode and the sequence stay, so the same drag can
// return without a new look at its data; endDropTargeting is what clears them.
void FilmShelfView::scheduleDropExit()
{
    if (!nativeDragSequence) {
        return;
    }
    m_dropExitWork.cancel();
    const int generation = ++dropExitGeneration;
    const QPointer<FilmShelfView> weak(this);
    m_dropExitWork.after(kDropExitDelay, [weak, generation] {
        if (!weak) {
            return;
        }
        weak->m_dropExitWork.done();
        // If this exit was generation 5 and the drag has returned since, the counter reads 6 or
        // more and the highlight stays.
        if (weak->dropExitGeneration == generation && weak->nativeDragSequence) {
            weak->setDropTargeted(false);
        }
    });
}

bool FilmShelfView::performDrop(const QMimeData& data)
{
    // Read before the targeting ends, because incomingSlotRect gives nothing outside drop mode.
    const auto slot = incomingSlotRect(width());
    const double x = slot ? slot->center().x() : width() / 2.0;
    if (!onDropImage && !onDropSources) {
        endDropTargeting();
        return false;
    }
    QList<ShelfImageSource> sources;
    try {
        sources = ShelfImageLoader::sourcesFromDrop(MimePasteboard(data), ShelfImageLoader::kDropLimit);
    } catch (const PirkError& error) {
        qCInfo(lcShelf) << "drop refused:" << error.message();
        if (onDropError) {
            onDropError(error.message());
        }
        endDropTargeting();
        return false;
    }
    qCDebug(lcShelf) << "dropped onto the shelf:" << sources.size() << "items";
    // The handlers may rebuild the view's cards; they run after the targeting ends.
    const auto dropImage = onDropImage;
    const auto dropSources = onDropSources;
    endDropTargeting();
    // One item prefers dropImage, several prefer dropSources. With only the other handler set, a
    // single item travels as a list of one, and of several just the first is passed on.
    if (sources.size() == 1 && dropImage) {
        dropImage(sources.first());
    } else if (dropSources) {
        dropSources(sources);
    } else if (!sources.isEmpty() && dropImage) {
        dropImage(sources.first());
    } else {
        return false;
    }
    m_cord->pluck(x, kDropPluck);
    return true;
}

void FilmShelfView::updateDropGlass()
{
    m_cord->incomingDropTargeted = dropTargeted;
    m_cord->update();
    m_dropGlass->setTargeted(dropTargeted);
    const bool shown = acceptingDrop && !m_collapsed;
    // True exactly when the visibility has to flip, so an unchanged state makes no setVisible
    // call.
    if (m_dropGlass->isHidden() == shown) {
        m_dropGlass->setVisible(shown);
    }
}

void FilmShelfView::dragEnterEvent(QDragEnterEvent* event)
{
    dragMoveEvent(event);
}

void FilmShelfView::dragMoveEvent(QDragMoveEvent* event)
{
    const QMimeData* data = event->mimeData();
    const auto action = data ? dragOperation(*data, event->possibleActions(), currentDragSequence()) : std::nullopt;
    if (!action) {
        event->ignore();
        return;
    }
    // accept() keeps the action chosen here, where acceptProposedAction() would put the proposed
    // one back.
    event->setDropAction(*action);
    event->accept();
}

void FilmShelfView::dragLeaveEvent(QDragLeaveEvent* event)
{
    scheduleDropExit();
    event->accept();
}

void FilmShelfView::dropEvent(QDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    // Copy is preferred whatever the source proposes, since a move would let the source delete its
    // own data.
    const Qt::DropAction action = event->possibleActions() & Qt::CopyAction ? Qt::CopyAction : event->proposedAction();
    if (data && performDrop(*data)) {
        event->setDropAction(action);
        event->accept();
    } else {
        event->ignore();
    }
}

} // namespace vq::shelf
