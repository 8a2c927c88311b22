// The pointer's part of the controller's wiring: menus, discard and the tick's schedule.
#include "shelf/controller/FilmShelfController.h"

#include "shelf/controller/ShelfPointerTick.h"
#include "shelf/views/FilmCard.h"
#include "shelf/views/FilmShelfView.h"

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
    wireHandleDrags();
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
