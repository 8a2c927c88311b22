#include "shelf/views/HandlePointer.h"

#include "platform/GlobalCoordinates.h"
#include "shelf/views/ShelfHandle.h"

#include <QMouseEvent>

namespace vq::shelf {

HandlePointer::HandlePointer(ShelfHandle* handle) : QObject(handle), m_handle(handle)
{
    handle->installEventFilter(this);
}

bool HandlePointer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_handle || event->type() != QEvent::MouseButtonPress
        || static_cast<QMouseEvent*>(event)->button() != Qt::RightButton) {
        return false;
    }
    if (m_handle->state().inSelectionState() || !m_handle->window() || !m_handle->onContextMenu) {
        return true;
    }
    const QPointF bottomMiddle = m_handle->mapToGlobal(QPointF(m_handle->width() / 2.0, m_handle->height()));
    m_handle->onContextMenu(platform::GlobalCoordinates::current().pointFromQt(bottomMiddle));
    return true;
}

} // namespace vq::shelf
