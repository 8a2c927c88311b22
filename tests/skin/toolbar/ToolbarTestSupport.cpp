/*
 * Gives toolbar tests a common start and end, and builds Qt mouse events by hand for one widget.
 * Delivery goes through sendEvent, which is synchronous, so the widget's handler has finished when
 * a helper returns. Sounds are counted as the shared feedback's running total minus the value
 * stored in SetUp.
 */
#include "ToolbarTestSupport.h"

#include "SampleToolButtons.h"
#include "SkinTestSupport.h"
#include "foundation/AppFeedback.h"
#include "skin/HUDIconCache.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QWidget>

namespace vq::test {

void ToolbarTest::SetUp()
{
    pinInterfaceFont();
    addSampleToolButtons();
    m_feedbackBase = foundation::AppFeedback::shared().playRequestCount();
}

void ToolbarTest::TearDown()
{
    skin::hudIconCache().clear();
}

int ToolbarTest::adjustSounds() const
{
    return int(foundation::AppFeedback::shared().playRequestCount() - m_feedbackBase);
}

namespace {

void send(QWidget& widget, QEvent::Type type, QPointF point, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, point, widget.mapToGlobal(point), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
}

} // namespace

void mousePress(QWidget& widget, QPointF point, Qt::MouseButton button)
{
    // The pressed button is also passed as held, because Qt's buttons() includes the one that
    // caused a press.
    send(widget, QEvent::MouseButtonPress, point, button, button);
}

void mouseMove(QWidget& widget, QPointF point, Qt::MouseButtons buttons)
{
    send(widget, QEvent::MouseMove, point, Qt::NoButton, buttons);
}

void mouseRelease(QWidget& widget, QPointF point, Qt::MouseButton button)
{
    // The released button is no longer among the held ones in Qt's release events.
    send(widget, QEvent::MouseButtonRelease, point, button, Qt::NoButton);
}

void mouseEnter(QWidget& widget, QPointF point)
{
    QEnterEvent event(point, point, widget.mapToGlobal(point));
    QCoreApplication::sendEvent(&widget, &event);
}

void mouseLeave(QWidget& widget)
{
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(&widget, &event);
}

} // namespace vq::test
