#include "platform/X11WindowWithdrawal.h"

#include "platform/Clock.h"
#include "platform/Compositing.h"
#include "platform/FakeWindowWithdrawal.h"
#include "platform/PlatformLog.h"
#include "platform/XcbConnection.h"

#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QRegion>
#include <QTimer>

#include <xcb/damage.h>

#include <algorithm>

namespace vq::platform {

template <>
std::shared_ptr<WindowWithdrawal> makeDefaultService<WindowWithdrawal>()
{
    if (useFakes()) {
        return std::make_shared<FakeWindowWithdrawal>(true);
    }
    return std::make_shared<X11WindowWithdrawal>();
}

namespace {

// The child of the root that holds each window (a window manager's frame, or the window
// itself), by the window; one gone meanwhile is left out. parents: the query of each window's own
// tree, sent already. Every window climbs a level at a time together: a round trip per level
// rather than one per level and window.
QHash<xcb_window_t, xcb_window_t> topLevels(xcb_connection_t* c, xcb_window_t root, const QList<quint64>& windows,
                                            QList<xcb_query_tree_cookie_t> parents)
{
    QHash<xcb_window_t, xcb_window_t> found;
    QList<std::pair<xcb_window_t, xcb_window_t>> climbing; // (window, where it has reached)
    for (quint64 id : windows) {
        climbing.append({xcb_window_t(id), xcb_window_t(id)});
    }
    for (int depth = 0; depth < 64 && !climbing.isEmpty(); ++depth) {
        QList<xcb_query_tree_cookie_t> cookies = std::move(parents);
        parents.clear();
        if (depth > 0) {
            for (const auto& entry : std::as_const(climbing)) {
                cookies.append(xcb_query_tree(c, entry.second));
            }
        }
        QList<std::pair<xcb_window_t, xcb_window_t>> next;
        for (qsizetype i = 0; i < climbing.size(); ++i) {
            XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, cookies[i], nullptr));
            if (!tree) {
                continue;
            }
            if (tree->parent == root || tree->parent == XCB_WINDOW_NONE) {
                found.insert(climbing[i].first, climbing[i].second);
            } else {
                next.append({climbing[i].first, tree->parent});
            }
        }
        climbing = std::move(next);
    }
    return found;
}

} // namespace

class X11WindowWithdrawal::X11Watch final : public WindowWithdrawal::Watch {
public:
    struct Frame {
        xcb_window_t window = 0;
        QList<quint64> clients; // the program's windows it holds
        QRegion area; // what of it shows, root pixels
        bool mapped = false;
        QRegion painted; // damage since it left, or since its area was last wholly repainted
        int repaints = 0; // times its whole area was repainted since it left
    };

    // composited: a compositor draws the screen, so the area's first repaint after the unmap may
    // be a frame it composed before it heard of the unmap (showing the window, or nothing where
    // the window was); a compositor has one frame under way at most, so a second one is composed
    // after.
    X11Watch(X11WindowWithdrawal& owner, xcb_damage_damage_t damage, QList<Frame> frames, bool composited)
        : m_owner(owner), m_damage(damage), m_frames(std::move(frames)), m_repaintsNeeded(composited ? 2 : 1)
    {
        m_since.start();
    }
    ~X11Watch() override
    {
        service<Clock>().cancel(m_deadline);
        service<Clock>().cancel(m_repaintDeadline);
        if (m_owner.m_x && m_owner.m_x->get()) {
            if (m_damage) {
                xcb_damage_destroy(m_owner.m_x->get(), m_damage);
            }
            xcb_flush(m_owner.m_x->get());
        }
        m_owner.watchEnded(this);
    }

    void whenWithdrawn(const QList<quint64>& hidden, WithdrawalBounds bounds,
                       std::function<void(WithdrawalOutcome)> done) override
    {
        // Frames of windows that stay on the screen are not waited for.
        m_frames.removeIf([&hidden](const Frame& frame) {
            return std::none_of(frame.clients.begin(), frame.clients.end(),
                                [&hidden](quint64 id) { return hidden.contains(id); });
        });
        m_done = std::move(done);
        m_repaintBound = bounds.repaintSeconds;
        // A frame that left before the watch began may have been repainted already, or be about
        // to be: either way the compositor is asked for one repaint more.
        if (m_damage && m_repaintsNeeded > 1) {
            for (const Frame& frame : m_frames) {
                if (!frame.mapped) {
                    askRepaint(frame.area);
                }
            }
        }
        m_deadline = service<Clock>().after(bounds.unmapSeconds, [this] {
            m_deadline = 0;
            finish(false);
        });
        // Done runs later, never inside this call, even when everything is gone already.
        QTimer::singleShot(0, &m_context, [this] { check(); });
    }

    void handle(const xcb_generic_event_t* event, uint8_t damageNotify)
    {
        const uint8_t type = event->response_type & 0x7f;
        auto left = [this](xcb_window_t window) {
            for (Frame& frame : m_frames) {
                if (frame.window == window && frame.mapped) {
                    frame.mapped = false;
                    frame.painted = QRegion();
                    frame.repaints = 0;
                }
            }
        };
        if (type == XCB_UNMAP_NOTIFY) {
            left(reinterpret_cast<const xcb_unmap_notify_event_t*>(event)->window);
        } else if (type == XCB_DESTROY_NOTIFY) {
            left(reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window);
        } else if (type == XCB_REPARENT_NOTIFY) {
            left(reinterpret_cast<const xcb_reparent_notify_event_t*>(event)->window);
        } else if (type == XCB_MAP_NOTIFY) {
            const xcb_window_t window = reinterpret_cast<const xcb_map_notify_event_t*>(event)->window;
            for (Frame& frame : m_frames) {
                if (frame.window == window) {
                    frame.mapped = true;
                }
            }
        } else if (damageNotify && type == damageNotify) {
            const auto* notify = reinterpret_cast<const xcb_damage_notify_event_t*>(event);
            if (notify->damage != m_damage) {
                return;
            }
            const QRect area(notify->area.x, notify->area.y, notify->area.width, notify->area.height);
            for (Frame& frame : m_frames) {
                if (frame.mapped || frame.repaints >= m_repaintsNeeded) {
                    continue;
                }
                frame.painted += area;
                if ((frame.area - frame.painted).isEmpty()) {
                    frame.painted = QRegion();
                    if (++frame.repaints < m_repaintsNeeded) {
                        askRepaint(frame.area);
                    } else if (m_repaintsNeeded > 1) {
                        m_owner.m_compositorAnswers = true;
                    }
                }
            }
        } else {
            return;
        }
        check();
    }

    xcb_damage_damage_t damage() const { return m_damage; }

private:
    bool frameDone(const Frame& frame) const
    {
        // A frame wholly under other windows leaves nothing to repaint.
        return !frame.mapped && (!m_damage || frame.area.isEmpty() || frame.repaints >= m_repaintsNeeded);
    }

    // An Expose of the root's area, as the server sends when it is uncovered: a compositor
    // answers it with a frame that repaints the area, composed after the unmap it has heard of
    // by then, even when nothing else changes on the screen.
    void askRepaint(const QRegion& area)
    {
        xcb_connection_t* c = m_owner.m_x->get();
        int left = int(area.rectCount());
        for (const QRect& rect : area) {
            xcb_expose_event_t expose{};
            expose.response_type = XCB_EXPOSE;
            expose.window = m_owner.m_x->root();
            expose.x = uint16_t(rect.x());
            expose.y = uint16_t(rect.y());
            expose.width = uint16_t(rect.width());
            expose.height = uint16_t(rect.height());
            expose.count = uint16_t(--left);
            xcb_send_event(c, false, expose.window, XCB_EVENT_MASK_EXPOSURE, reinterpret_cast<const char*>(&expose));
        }
        xcb_flush(c);
    }

    void check()
    {
        if (!m_done) {
            return;
        }
        bool anyMapped = false;
        bool allDone = true;
        for (const Frame& frame : m_frames) {
            anyMapped = anyMapped || frame.mapped;
            allDone = allDone && frameDone(frame);
        }
        if (allDone) {
            finish(true);
            return;
        }
        // A compositor that has answered a request for a repaint before answers this one too,
        // unless it is busy or stopped a moment: the picture waits for it, within the bound for
        // the whole wait, rather than show the program's windows.
        const bool answerExpected = m_repaintsNeeded > 1 && m_owner.m_compositorAnswers;
        if (!anyMapped && !m_repaintDeadline && !answerExpected) {
            // Every frame is off the screen: the repaint beneath is the next frame or none.
            m_repaintDeadline = service<Clock>().after(m_repaintBound, [this] {
                m_repaintDeadline = 0;
                finish(false);
            });
        }
    }

    void finish(bool complete)
    {
        auto done = std::exchange(m_done, nullptr);
        if (!done) {
            return;
        }
        service<Clock>().cancel(m_deadline);
        service<Clock>().cancel(m_repaintDeadline);
        m_deadline = m_repaintDeadline = 0;
        WithdrawalOutcome outcome;
        outcome.complete = complete;
        outcome.waitedSeconds = m_since.nsecsElapsed() / 1e9;
        for (const Frame& frame : m_frames) {
            if (frame.mapped) {
                ++outcome.framesLeft;
                outcome.windowsLeft += frame.clients;
            } else if (!frameDone(frame)) {
                ++outcome.unpaintedFrames;
            }
        }
        if (outcome.unpaintedFrames > 0 && m_repaintsNeeded > 1) {
            // Not answered within the whole bound: the next wait for a repaint is the short one.
            m_owner.m_compositorAnswers = false;
        }
        done(outcome);
    }

    X11WindowWithdrawal& m_owner;
    xcb_damage_damage_t m_damage = 0;
    QList<Frame> m_frames;
    std::function<void(WithdrawalOutcome)> m_done;
    Clock::TaskId m_deadline = 0;
    Clock::TaskId m_repaintDeadline = 0;
    double m_repaintBound = 0;
    int m_repaintsNeeded = 1;
    QElapsedTimer m_since;
    QObject m_context; // the queued first check dies with the watch
};

X11WindowWithdrawal::X11WindowWithdrawal()
{
    // Only where the program's windows live on X.
    m_x = XcbConnection::forXcbPlatform();
    if (!m_x) {
        return;
    }
    xcb_connection_t* c = m_x->get();
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(c, &xcb_damage_id);
    if (damage && damage->present) {
        XcbReply<xcb_damage_query_version_reply_t> version(
            xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), nullptr));
        m_damage = version != nullptr;
        m_damageNotify = uint8_t(damage->first_event + XCB_DAMAGE_NOTIFY);
    }
    if (!m_damage) {
        qCWarning(lcPlatform) << "no Damage extension: a capture waits for the program's windows to be unmapped, not "
                                 "for the screen beneath to be repainted";
    }
    m_x->watch(this, [this] { readEvents(); });
}

X11WindowWithdrawal::~X11WindowWithdrawal() = default;

void X11WindowWithdrawal::readEvents()
{
    for (const XcbEvent& event : m_x->takeEvents()) {
        dispatch(event.get());
    }
}

void X11WindowWithdrawal::dispatch(const void* event)
{
    const auto* generic = static_cast<const xcb_generic_event_t*>(event);
    // A watch may end (and go) while it handles an event: handle a copy of the list.
    const QList<X11Watch*> watches = m_watches;
    for (X11Watch* watch : watches) {
        if (m_watches.contains(watch)) {
            watch->handle(generic, m_damageNotify);
        }
    }
}

void X11WindowWithdrawal::watchEnded(X11Watch* watch)
{
    m_watches.removeAll(watch);
    if (m_watches.isEmpty() && m_x && m_x->get()) {
        const uint32_t none = XCB_EVENT_MASK_NO_EVENT;
        xcb_change_window_attributes(m_x->get(), m_x->root(), XCB_CW_EVENT_MASK, &none);
        xcb_flush(m_x->get());
    }
}

std::unique_ptr<WindowWithdrawal::Watch> X11WindowWithdrawal::watch(const QList<quint64>& windows)
{
    xcb_connection_t* c = m_x ? m_x->get() : nullptr;
    if (!c || windows.isEmpty()) {
        return nullptr;
    }
    const xcb_window_t root = m_x->root();

    // Listen first, then look: whatever happens after the look is heard. The initial damage a
    // new Damage object reports arrives before the replies below and is dropped with them.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    xcb_damage_damage_t damage = 0;
    if (m_damage) {
        damage = xcb_generate_id(c);
        xcb_damage_create(c, damage, root, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    }
    // Nothing to wait for: the damage goes, and the root's events with it when no watch needs them.
    const auto giveUp = [&]() -> std::unique_ptr<Watch> {
        if (damage) {
            xcb_damage_destroy(c, damage);
        }
        if (m_watches.isEmpty()) {
            const uint32_t none = XCB_EVENT_MASK_NO_EVENT;
            xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &none);
        }
        xcb_flush(c);
        return nullptr;
    };
    const xcb_query_tree_cookie_t look = xcb_query_tree(c, root);
    const xcb_get_geometry_cookie_t rootSize = xcb_get_geometry(c, root);
    // Asked with the look, so that one round trip answers it all when the windows are children
    // of the root themselves (override-redirect ones: the flash, a toast, a menu): where each
    // hangs, and its state as a child of the root. A window manager's frames are asked about
    // once they are known.
    struct Asked {
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_geometry_cookie_t geometry;
    };
    QList<xcb_query_tree_cookie_t> parents;
    QHash<xcb_window_t, Asked> asked;
    for (quint64 id : windows) {
        const auto window = xcb_window_t(id);
        parents.append(xcb_query_tree(c, window));
        if (!asked.contains(window)) {
            asked.insert(window, {xcb_get_window_attributes(c, window), xcb_get_geometry(c, window)});
        }
    }
    XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, look, nullptr));
    XcbReply<xcb_get_geometry_reply_t> rootGeometry(xcb_get_geometry_reply(c, rootSize, nullptr));
    QList<xcb_window_t> ours;
    QHash<xcb_window_t, QList<quint64>> clients;
    const QHash<xcb_window_t, xcb_window_t> frameOf = topLevels(c, root, windows, std::move(parents));
    for (quint64 id : windows) {
        const xcb_window_t frame = frameOf.value(xcb_window_t(id), 0);
        if (!frame) {
            continue;
        }
        if (!ours.contains(frame)) {
            ours.append(frame);
        }
        clients[frame].append(id);
    }
    const auto dropAsked = [&] {
        for (const Asked& left : std::as_const(asked)) {
            xcb_discard_reply(c, left.attributes.sequence);
            xcb_discard_reply(c, left.geometry.sequence);
        }
        asked.clear();
    };
    if (ours.isEmpty() || !tree || !rootGeometry) {
        dropAsked();
        return giveUp();
    }
    // The children of the root, bottom to top, from the lowest of ours up: mapped or not, and where.
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    int lowest = count;
    for (int i = 0; i < count; ++i) {
        if (ours.contains(children[i])) {
            lowest = i;
            break;
        }
    }
    struct Child {
        xcb_window_t window;
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_geometry_cookie_t geometry;
    };
    QList<Child> above;
    for (int i = lowest; i < count; ++i) {
        const auto known = asked.constFind(children[i]);
        if (known != asked.cend()) {
            above.append({children[i], known->attributes, known->geometry});
            asked.erase(known);
        } else {
            above.append({children[i], xcb_get_window_attributes(c, children[i]), xcb_get_geometry(c, children[i])});
        }
    }
    dropAsked();
    struct Placed {
        xcb_window_t window;
        bool viewable;
        QRect rect;
    };
    QList<Placed> placed;
    for (const Child& child : above) {
        XcbReply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, child.attributes, nullptr));
        XcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, child.geometry, nullptr));
        if (!attributes || !geometry) {
            continue;
        }
        const int border = geometry->border_width;
        placed.append({child.window, attributes->map_state == XCB_MAP_STATE_VIEWABLE,
                       QRect(geometry->x, geometry->y, geometry->width + 2 * border, geometry->height + 2 * border)});
    }
    // Events read with the replies. Those the server sent once the look had begun (a window
    // unmapped right after it) may be missing from it, and no notifier announces them again:
    // they are handed to the new watch too, in order, once it exists. An event carries the
    // sequence of this connection's last request the server had read when it was sent. The new
    // Damage object's first report is not a repaint.
    std::vector<XcbEvent> before;
    std::vector<XcbEvent> held;
    while (xcb_generic_event_t* queued = xcb_poll_for_queued_event(c)) {
        XcbEvent event(queued);
        const bool initialDamage = damage && (event->response_type & 0x7f) == m_damageNotify
            && reinterpret_cast<const xcb_damage_notify_event_t*>(event.get())->damage == damage;
        if (initialDamage) {
            continue;
        }
        const bool afterLook = uint16_t(event->sequence - uint16_t(look.sequence)) < 0x8000;
        (afterLook ? held : before).push_back(std::move(event));
    }
    for (const XcbEvent& event : before) {
        dispatch(event.get());
    }
    const auto handOn = [this, &held] {
        for (const XcbEvent& event : held) {
            dispatch(event.get());
        }
    };

    const bool compositor = service<Compositing>().running();
    const QRect screen(0, 0, rootGeometry->width, rootGeometry->height);
    QList<X11Watch::Frame> frames;
    for (int i = 0; i < placed.size(); ++i) {
        if (!ours.contains(placed[i].window)) {
            continue;
        }
        X11Watch::Frame frame;
        frame.window = placed[i].window;
        frame.clients = clients.value(frame.window);
        frame.mapped = placed[i].viewable;
        frame.area = QRegion(placed[i].rect & screen);
        for (int j = i + 1; j < placed.size(); ++j) {
            if (placed[j].viewable) {
                frame.area -= placed[j].rect;
            }
        }
        // Without a compositor the server painted beneath an unmapped window when it unmapped it;
        // with one, the compositor's frame that shows it gone may still be to come.
        if (!frame.mapped && (!compositor || !damage || frame.area.isEmpty())) {
            continue;
        }
        frames.append(frame);
    }
    if (frames.isEmpty()) {
        handOn();
        return giveUp();
    }
    xcb_flush(c);
    auto watch = std::make_unique<X11Watch>(*this, damage, std::move(frames), compositor);
    m_watches.append(watch.get());
    handOn();
    return watch;
}

} // namespace vq::platform
