// The shelf view as the destination of outside drags: drop mode, the highlight, the drop.
#include "shelf/views/ShelfDropTarget.h"

#include "foundation/AppFeedback.h"
#include "platform/Clock.h"
#include "shelf/views/FilmCard.h"
#include "shelf/views/FilmShelfView.h"
#include "shelf/views/ShelfStatusView.h"
#include "skin/Motion.h"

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

// Seconds between the drag leaving and the highlight going; a drag that returns sooner keeps it
// lit.
constexpr double kDropExitDelay = 0.18;
constexpr double kDropPluck = 3.6;

} // namespace

// One value per drag, the same on every move of it.
quint64 ShelfDropTarget::currentDragSequence()
{
    return platform::service<platform::Pointer>().dragChangeCount();
}

// An accepted drag has its contents examined once: later moves carrying the followed sequence skip
// both the action check and canHang(). A refusal records nothing, so a refused drag is examined
// afresh on its next call.
std::optional<Qt::DropAction> ShelfDropTarget::dragOperation(const QMimeData& data, Qt::DropActions offered,
                                                             quint64 sequence)
{
    bool ok = m_dragSequence == sequence;
    if (!ok) {
        const bool actions = offered & (Qt::CopyAction | Qt::LinkAction | Qt::MoveAction);
        ok = actions && loader::canHang(MimePasteboard(data));
    }
    if (!beginTargeting(sequence, ok)) {
        return std::nullopt;
    }
    // Copy wins whenever it is offered, so copy and move together answer with copy; link comes
    // next and move is the last resort.
    if (offered & Qt::CopyAction) {
        return Qt::CopyAction;
    }
    return offered & Qt::LinkAction ? Qt::LinkAction : Qt::MoveAction;
}

// Without force, just the sequence already being followed gets in. With force, a new sequence
// takes the place of the old one.
bool ShelfDropTarget::beginTargeting(quint64 sequence, bool force)
{
    if (!force && m_dragSequence != sequence) {
        return false;
    }
    // Entering again calls off a pending exit. The new generation also disarms an exit callback
    // that still gets to run.
    ++m_exitGeneration;
    m_exitWork.cancel();
    if (m_dragSequence != sequence) {
        qCDebug(lcShelf) << "a drag is over the shelf";
    }
    m_dragSequence = sequence;
    // Drop mode goes first, so that the updateGlass() run by the highlight change already sees it
    // on. On later moves of the same drag both setters usually return early.
    setAcceptingDrop(true);
    setDropTargeted(true);
    return true;
}

// Ends the drag at once, whereas scheduleExit() takes away just the highlight. With the sequence
// forgotten, the next drag has to pass the content check again.
void ShelfDropTarget::endTargeting()
{
    ++m_exitGeneration;
    m_exitWork.cancel();
    m_dragSequence.reset();
    setDropTargeted(false);
    setAcceptingDrop(false);
}

// The sequence and drop mode outlast the delay, so a drag that comes back is accepted without its
// data being read again.
void ShelfDropTarget::scheduleExit()
{
    if (!m_dragSequence) {
        return;
    }
    m_exitWork.cancel();
    // The callback keeps its own copy of the number. If it was scheduled as 5 and the drag
    // returned, making the member 6, the comparison fails and the highlight stays.
    const int generation = ++m_exitGeneration;
    m_exitWork.after(kDropExitDelay, [this, generation] {
        m_exitWork.done();
        if (m_exitGeneration == generation && m_dragSequence) {
            setDropTargeted(false);
        }
    });
}

bool ShelfDropTarget::performDrop(const QMimeData& data)
{
    // The slot is measured while drop mode is still on, because endTargeting() below changes the
    // layout; the cord is plucked there at the end. Without a slot the middle serves: 200 in a
    // view 400 wide.
    const auto slot = m_view.incomingSlotRect(m_view.width());
    const double x = slot ? slot->center().x() : m_view.width() / 2.0;
    const bool takesImage = m_view.hears(&FilmShelfView::imageDropped);
    const bool takesBatch = m_view.hears(&FilmShelfView::sourcesDropped);
    // With neither signal heard the drop is refused before its data is read.
    if (!takesImage && !takesBatch) {
        endTargeting();
        return false;
    }
    QList<ShelfImageSource> sources;
    try {
        sources = loader::sourcesFromDrop(MimePasteboard(data), loader::kDropLimit);
    } catch (const foundation::PirkError& error) {
        qCInfo(lcShelf) << "drop refused:" << error.message();
        Q_EMIT m_view.dropFailed(error.message());
        endTargeting();
        return false;
    }
    qCDebug(lcShelf) << "dropped onto the shelf:" << sources.size() << "items";
    // The handlers may rebuild the view's cards; they run after the targeting ends.
    endTargeting();
    // A single source goes to imageDropped when that is heard, and otherwise the whole list goes
    // to sourcesDropped. If imageDropped alone is heard, three sources hand on the first, and an
    // empty list returns false.
    if (sources.size() == 1 && takesImage) {
        Q_EMIT m_view.imageDropped(sources.first());
    } else if (takesBatch) {
        Q_EMIT m_view.sourcesDropped(sources);
    } else if (!sources.isEmpty() && takesImage) {
        Q_EMIT m_view.imageDropped(sources.first());
    } else {
        return false;
    }
    m_view.cord()->pluck(x, kDropPluck);
    return true;
}

void ShelfDropTarget::updateGlass()
{
    m_view.cord()->setIncomingDropTargeted(m_view.dropTargeted());
    m_view.cord()->update();
    m_view.dropGlass()->setTargeted(m_view.dropTargeted());
    const bool shown = m_view.acceptingDrop() && !m_view.collapsed();
    // True just when the glass is in the opposite state to the wanted one. isHidden() reads the
    // widget's own flag, so this also works while a parent is hidden.
    if (m_view.dropGlass()->isHidden() == shown) {
        m_view.dropGlass()->setVisible(shown);
    }
}

void ShelfDropTarget::setAcceptingDrop(bool accepting)
{
    if (m_view.acceptingDrop() == accepting) {
        return;
    }
    m_view.m_acceptingDrop = accepting;
    for (FilmCard* card : m_view.cards()) {
        const bool wasSuppressed = card->hoverSuppressed();
        // Compacting suppresses hover too, so leaving drop mode doesn't free the cards while it
        // lasts.
        card->setHoverSuppressed(m_view.acceptingDrop() || m_view.compacting());
        // A card is reset only as it becomes suppressed: it loses hover and press and goes back to
        // its resting frame. An empty resting frame leaves the geometry alone.
        if (card->hoverSuppressed() && !wasSuppressed) {
            card->setHot(false, false);
            card->setPressedDown(false);
            card->applyHangTransform();
            if (!card->restingFrame().isEmpty()) {
                card->setGeometry(card->restingFrame().toAlignedRect());
            }
        }
    }
    if (accepting) {
        m_view.setCapturePickerOpen(false);
        m_view.resetWind();
        m_view.effects().engine().beginPlusEnter(platform::service<platform::Clock>().uptime());
    }
    m_view.updateUsageHintVisibility();
    m_view.statusPill()->setVisible(!m_view.collapsed() && !m_view.acceptingDrop()
                                    && !m_view.statusPill()->stringValue().isEmpty());
    m_view.setNeedsLayout();
    updateGlass();
    m_view.startEffects();
}

void ShelfDropTarget::setDropTargeted(bool targeted)
{
    if (m_view.dropTargeted() == targeted) {
        return;
    }
    m_view.m_dropTargeted = targeted;
    updateGlass();
    if (targeted && !m_view.collapsed() && m_view.window()) {
        foundation::lightHapticTick();
        m_view.effects().engine().beginPlusEnter(platform::service<platform::Clock>().uptime());
        if (const auto slot = m_view.incomingSlotRect(m_view.width())) {
            // A gentler pluck than the drop's 3.6, as the drag comes over an expanded shelf.
            m_view.cord()->pluck(slot->center().x(), 2.2);
        }
    }
    m_view.startEffects();
}

} // namespace vq::shelf
