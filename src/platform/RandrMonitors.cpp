#include "platform/RandrMonitors.h"

#include "platform/PlatformLog.h"
#include "platform/XcbAtoms.h"
#include "platform/XcbReply.h"

#include <QGuiApplication>
#include <QSocketNotifier>

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace vq::platform {

RandrMonitors::RandrMonitors()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        return;
    }
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_randr_id);
    XcbReply<xcb_randr_query_version_reply_t> version(
        extension && extension->present
            ? xcb_randr_query_version_reply(connection, xcb_randr_query_version(connection, 1, 5), nullptr)
            : nullptr);
    if (!version || version->major_version < 1 || (version->major_version == 1 && version->minor_version < 5)) {
        xcb_disconnect(connection);
        return;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && it.rem; ++i) {
        xcb_screen_next(&it);
    }
    if (!it.rem) {
        xcb_disconnect(connection);
        return;
    }
    m_connection = connection;
    m_root = it.data->root;
    // Monitor changes arrive as the root's ConfigureNotify; output and CRTC changes as RandR events.
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
    xcb_randr_select_input(m_connection, m_root,
                           XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE |
                               XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE);
    xcb_flush(m_connection);
    m_monitors = query();
    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &RandrMonitors::readEvents);
    // A change during the first query left its event in xcb's queue, not on the socket.
    QMetaObject::invokeMethod(this, &RandrMonitors::readEvents, Qt::QueuedConnection);
}

RandrMonitors::~RandrMonitors()
{
    if (m_connection) {
        xcb_disconnect(m_connection);
    }
}

QList<RandrMonitors::Monitor> RandrMonitors::query() const
{
    QList<Monitor> result;
    XcbReply<xcb_randr_get_monitors_reply_t> reply(
        xcb_randr_get_monitors_reply(m_connection, xcb_randr_get_monitors(m_connection, m_root, 1), nullptr));
    if (!reply) {
        return result;
    }
    for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem; xcb_randr_monitor_info_next(&it)) {
        const xcb_randr_monitor_info_t* info = it.data;
        Monitor monitor;
        monitor.geometry = QRect(info->x, info->y, info->width, info->height);
        monitor.primary = info->primary;
        monitor.name = atomName(m_connection, info->name);
        result.append(monitor);
    }
    return result;
}

void RandrMonitors::readEvents()
{
    // xcb reads every event the server has sent while it waits for a reply, and keeps it in its
    // own queue: the socket then has nothing left to read and the notifier stays quiet. So the
    // queue is drained again after each query, and queried again until no event came in meanwhile
    // (two quick changes would otherwise leave the first one's monitors in place for good).
    bool relevant = drainEvents();
    if (xcb_connection_has_error(m_connection)) {
        qCWarning(lcPlatform) << "RandR monitor connection lost";
        m_notifier->setEnabled(false);
        return;
    }
    QList<Monitor> now = m_monitors;
    while (relevant) {
        now = query();
        relevant = drainEvents();
    }
    if (now != m_monitors) {
        m_monitors = std::move(now);
        Q_EMIT changed();
    }
}

bool RandrMonitors::drainEvents()
{
    bool any = false;
    while (const XcbReply<xcb_generic_event_t> event{xcb_poll_for_event(m_connection)}) {
        // Every event selected here is about the root window or the outputs.
        any = true;
    }
    return any;
}

} // namespace vq::platform
