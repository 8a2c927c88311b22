#include "platform/RandrMonitors.h"

#include "platform/PlatformLog.h"
#include "platform/XcbAtoms.h"
#include "platform/XcbConnection.h"
#include "platform/XcbReply.h"

#include <QGuiApplication>

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <cstdint>

namespace vq::platform {

RandrMonitors::RandrMonitors()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        return;
    }
    auto connection = std::make_unique<XcbConnection>();
    if (!connection->isConnected()) {
        return;
    }
    xcb_connection_t* c = connection->get();
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_randr_id);
    const XcbReply<xcb_randr_query_version_reply_t> version(
        extension && extension->present ? xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 5), nullptr)
                                        : nullptr);
    if (!version || version->major_version < 1 || (version->major_version == 1 && version->minor_version < 5)) {
        return;
    }
    m_connection = std::move(connection);
    // Monitor changes arrive as the root's ConfigureNotify; output and CRTC changes as RandR events.
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, m_connection->root(), XCB_CW_EVENT_MASK, &mask);
    xcb_randr_select_input(c, m_connection->root(),
                           XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE
                               | XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE);
    xcb_flush(c);
    m_monitors = query();
    m_connection->watch(this, [this] { readEvents(); });
    // A change during the first query left its event in xcb's queue, not on the socket.
    QMetaObject::invokeMethod(this, &RandrMonitors::readEvents, Qt::QueuedConnection);
}

RandrMonitors::~RandrMonitors() = default;

QList<RandrMonitors::Monitor> RandrMonitors::query() const
{
    QList<Monitor> result;
    xcb_connection_t* c = m_connection->get();
    const XcbReply<xcb_randr_get_monitors_reply_t> reply(
        xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, m_connection->root(), 1), nullptr));
    if (!reply) {
        return result;
    }
    for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem; xcb_randr_monitor_info_next(&it)) {
        const xcb_randr_monitor_info_t* info = it.data;
        Monitor monitor;
        monitor.geometry = QRect(info->x, info->y, info->width, info->height);
        monitor.primary = info->primary;
        monitor.name = atomName(c, info->name);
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
    if (xcb_connection_has_error(m_connection->get())) {
        return; // the connection has logged it and stopped watching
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
    // Every event selected here is about the root window or the outputs.
    return !m_connection->takeEvents().empty();
}

} // namespace vq::platform
