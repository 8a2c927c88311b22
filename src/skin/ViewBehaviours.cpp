#include "skin/ViewBehaviours.h"

#include <QCoreApplication>
#include <QWidget>

namespace vq::skin {

namespace {
constexpr const char* kTrackingProperty = "vq.tracking";
} // namespace

bool installTracking(QWidget& view, TrackingOptions options)
{
    if (view.property(kTrackingProperty).isValid()) {
        return false;
    }
    view.setProperty(kTrackingProperty, int(options));
    if (options & TrackingOption::enteredAndExited) {
        view.setAttribute(Qt::WA_Hover);
    }
    if (options & TrackingOption::mouseMoved) {
        view.setMouseTracking(true);
    }
    // Cursor updates need nothing more: Qt shows the cursor a view sets while the pointer is over it.
    return true;
}

LocalEventMonitor::LocalEventMonitor(Handler handler) : m_handler(std::move(handler))
{
    QCoreApplication::instance()->installEventFilter(this);
}

LocalEventMonitor::~LocalEventMonitor()
{
    if (QCoreApplication::instance()) {
        QCoreApplication::instance()->removeEventFilter(this);
    }
}

bool LocalEventMonitor::eventFilter(QObject* receiver, QEvent* event)
{
    return m_handler && m_handler(receiver, event);
}

} // namespace vq::skin
