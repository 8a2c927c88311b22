#include "island/TapOutsideFilter.h"

#include "island/IslandHover.h"

#include <QApplication>
#include <QKeyEvent>

namespace vq::island {

TapOutsideFilter::TapOutsideFilter(IslandHover& hover, QWidget& panel) : m_hover(hover), m_panel(&panel)
{
    qApp->installEventFilter(this);
}

bool TapOutsideFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        // Seen once per widget the press travels through; only the first can end the pin.
        if (auto* widget = qobject_cast<QWidget*>(watched)) {
            m_hover.pinnedMousePressed(m_panel && widget->window() == m_panel.data());
        }
    } else if (event->type() == QEvent::KeyPress) {
        if (qobject_cast<QWidget*>(watched)) {
            m_hover.pinnedKeyPressed(static_cast<QKeyEvent*>(event)->key());
        }
    }
    return false; // the event goes on unchanged
}

} // namespace vq::island
