// The pointer's part of the controller's wiring: menus, discard and the tick's schedule.
#include "shelf/controller/FilmShelfController.h"

#include "shelf/controller/ShelfPointerTick.h"
#include "shelf/views/FilmCard.h"
#include "shelf/views/FilmShelfView.h"
#include "shelf/views/ShelfWindow.h"
#include "platform/Pointer.h"
#include "platform/Services.h"

namespace vq::shelf {

void FilmShelfController::wirePointer()
{
    const QPointer<FilmShelfController> self(this);
    m_view->onManage = [self] {
        if (self) {
            self->openManageMenu();
        }
    };
    m_view->onHandleMenu = [self](QPointF anchor) {
        if (self) {
            self->openHandleMenu(anchor);
        }
    };
    m_view->onUndoExpired = [self] {
        if (self) {
            self->handleUndoExpired();
        }
    };
    m_window->onPointerMoved = [self](QPointF point) {
        if (self) {
            self->syncPointerCursor(point);  // the view fills the window: the same coordinates
        }
    };
    wireHandleDrags();
}

void FilmShelfController::syncPointerCursor(std::optional<QPointF> point)
{
    const bool buttonDown = platform::service<platform::Pointer>().state().anyDown;
    const bool busy = !m_interactions.isEmpty();
    if (m_revealState.revealed && !m_managementOpen && !busy && !buttonDown && m_window->isVisible()
        && !m_window->ignoresMouseEvents()) {
        m_view->resolvePointerHover(point);
        return;
    }
    m_view->releaseHandCursor();
    // A card gesture or a held button keeps the cursor it has until it ends.
    if (!busy && !buttonDown) {
        m_window->clearShelfCursor();
    }
}

void FilmShelfController::wireCardPointer(FilmCard* card)
{
    const QPointer<FilmShelfController> self(this);
    card->remove = [self](const FilmRecord& record) {
        if (self) {
            self->discardRecords({record.id});
        }
    };
}

double FilmShelfController::currentTickInterval() const
{
    return m_pointerTick ? m_pointerTick->currentInterval() : 0;
}

} // namespace vq::shelf
