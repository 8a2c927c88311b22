/*
 * Watches show and title-change events and publishes the window's title, letting each event
 * continue to its receiver.
 */
#include "app/WindowTitleSync.h"

#include "platform/Services.h"
#include "platform/WindowTitles.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace vq::app {

bool WindowTitleSync::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Show && event->type() != QEvent::WindowTitleChange) {
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    // Child widgets and windows without a native handle are skipped. A title changed while hidden
    // is published by the later show event.
    if (!widget || !widget->isWindow() || !widget->windowHandle() || !widget->isVisible()) {
        return false;
    }
    // As Qt shows it: the modification placeholder is dropped.
    QString title = widget->windowTitle();
    title.remove(QStringLiteral("[*]"));
    platform::service<platform::WindowTitles>().publish(*widget->windowHandle(), title);
    return false;
}

} // namespace vq::app
