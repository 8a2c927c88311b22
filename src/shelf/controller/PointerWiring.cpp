// The pointer's part of the controller's wiring: menus, discard and the cursor.
#include "shelf/controller/PointerWiring.h"

#include "foundation/Weakly.h"
#include "platform/Pointer.h"
#include "platform/Services.h"
#include "shelf/controller/DiscardUndo.h"
#include "shelf/controller/FilmShelfController.h"
#include "shelf/controller/ManageMenu.h"
#include "shelf/controller/StackDrag.h"
#include "shelf/views/FilmCard.h"
#include "shelf/views/FilmShelfView.h"
#include "shelf/views/ShelfStatusView.h"
#include "shelf/views/ShelfWindow.h"

namespace vq::shelf {

PointerWiring::PointerWiring(FilmShelfController& shelf, FilmShelfView& view, ShelfWindow& window)
    : m_shelf(shelf), m_view(view), m_window(window)
{
}

// Call once: a second call would connect everything again and each signal would act twice. The
// controller is the context object of these connections, so they end with it, and the lambdas look
// up its parts only when a signal arrives.
void PointerWiring::wire()
{
    FilmShelfView& view = m_view;
    FilmShelfController* shelf = &m_shelf;
    QObject::connect(&view, &FilmShelfView::manageRequested, shelf, [shelf] { shelf->manageMenu().openManage(); });
    QObject::connect(&view, &FilmShelfView::handleMenuRequested, shelf,
                     [shelf](QPointF anchor) { shelf->manageMenu().openHandle(anchor); });
    QObject::connect(&view, &FilmShelfView::undoExpired, shelf, [shelf] { shelf->discardUndo().handleUndoExpired(); });
    QObject::connect(view.statusPill(), &ShelfStatusView::undoRequested, shelf,
                     [shelf] { shelf->discardUndo().undoDiscard(); });
    QObject::connect(&m_window, &ShelfWindow::pointerMoved, shelf, [shelf](QPointF point) {
        shelf->pointerWiring().syncCursor(point); // the view fills the window: the same coordinates
    });
    m_shelf.stackDrag().wireHandle();
}

// Either the view chooses the cursor for the point, or the shelf lets go of it; the early return
// keeps the two apart.
void PointerWiring::syncCursor(std::optional<QPointF> point)
{
    FilmShelfView& view = m_view;
    ShelfWindow& window = m_window;
    const bool buttonDown = platform::service<platform::Pointer>().state().anyDown;
    const bool busy = m_shelf.hasInteractions();
    // All conditions must hold together: one open menu, a running interaction or a held button is
    // enough to refuse the hover. The point is passed on even when it is empty.
    if (m_shelf.isRevealed() && !m_shelf.manageMenu().isOpen() && !busy && !buttonDown && window.isVisible()
        && !window.ignoresMouseEvents()) {
        view.resolvePointerHover(point);
        return;
    }
    // Runs in every refused case. With a menu open and no button down the window's cursor is
    // cleared too; during a drag only the hand cursor is released.
    view.releaseHandCursor();
    // A card gesture or a held button keeps the cursor it has until it ends.
    if (!busy && !buttonDown) {
        window.clearShelfCursor();
    }
}

// Needed once for each card. The signal carries the record, so the lambda does not hold the card,
// and the connection ends when the card or the controller is destroyed.
void PointerWiring::wireCard(FilmCard& card)
{
    FilmShelfController* shelf = &m_shelf;
    QObject::connect(&card, &FilmCard::removeRequested, shelf,
                     [shelf](const FilmRecord& record) { shelf->discardUndo().discardRecords({record.id}); });
}

} // namespace vq::shelf
