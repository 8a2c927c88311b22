#include "platform/X11ClipboardServer.h"

#include "platform/PlatformLog.h"
#include "platform/XcbAtomCache.h"
#include "platform/XcbAtoms.h"
#include "platform/XcbConnection.h"
#include "platform/XcbReply.h"

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace vq::platform {

namespace {

constexpr size_t kIncrChunk = 256 * 1024;
constexpr auto kAnswerWait = std::chrono::seconds(2);
// How long a time fetched ahead of a claim stays the claim's: the time of the press that asked
// for it, not of whatever came since.
constexpr auto kPreparedTimeLasts = std::chrono::seconds(1);

} // namespace

class X11ClipboardServer::Worker {
public:
    ~Worker();
    bool open();
    bool offer(const QList<std::pair<QString, QByteArray>>& contents);
    bool claim(const QString& mimeType);
    void prepareClaim();
    bool provide(const QString& mimeType, const std::optional<QByteArray>& data);
    void release();
    xcb_window_t window() const { return m_window; }

private:
    // A request of the main thread, done on the worker. An offer's data may be missing (a
    // claim), to come with a later provide.
    using Offered = std::vector<std::pair<QByteArray, std::shared_ptr<const QByteArray>>>;
    enum class Kind { offer, release, provide, prepare };
    struct Request {
        Kind kind = Kind::offer;
        Offered contents;
        bool refused = false; // a provide without data
        std::promise<bool> done;
    };
    // Large data handed over in INCR steps, one per deletion of the property by the reader.
    struct Transfer {
        xcb_window_t requestor;
        xcb_atom_t property;
        xcb_atom_t type;
        std::shared_ptr<const QByteArray> data;
        size_t offset;
    };

    bool ask(std::shared_ptr<Request> request);
    // Hands the request to the worker thread; false when the thread has ended.
    bool post(std::shared_ptr<Request> request);
    // Asks the server for its time: an empty append to a property of our window comes back as a
    // PropertyNotify that carries it.
    void askTime();
    // Takes the selection for the request with a real server time (ICCCM). A claim is answered
    // once it is sent: whether it stood is read later (settleClaim), and until then the server
    // acts as the owner, which it is unless another program took the clipboard that moment.
    void takeOwnership(std::shared_ptr<Request> request, xcb_timestamp_t time);
    // Reads whether the last claim stood, waiting for the answer when wait, else only when it has
    // come; a claim that did not stand leaves the clipboard to its owner.
    void settleClaim(bool wait);
    void run();
    void startNextRequest();
    void handle(const xcb_generic_event_t* event);
    void onTimestamp(xcb_timestamp_t time);
    void onSelectionRequest(const xcb_selection_request_event_t& request);
    void onPropertyDeleted(xcb_window_t window, xcb_atom_t property);
    bool sendData(xcb_window_t requestor, xcb_atom_t property, xcb_atom_t type,
                  const std::shared_ptr<const QByteArray>& data);
    void answer(const xcb_selection_request_event_t& request, xcb_atom_t property);
    void onProvide(Request& request);
    // Readers waiting for a claim's data are refused (the claim ended without it).
    void refuseWaiting();

    XcbConnection m_x; // closed once the thread has ended
    xcb_connection_t* const m_c = m_x.get();
    XcbAtomCache m_atoms{m_c}; // worker thread, and open() before it starts
    xcb_window_t m_window = XCB_NONE;
    int m_wake = -1;
    std::thread m_thread;
    size_t m_maxPropertyBytes = 0;
    xcb_atom_t m_clipboard = XCB_NONE, m_targets = XCB_NONE, m_timestampAtom = XCB_NONE, m_incr = XCB_NONE,
               m_stamp = XCB_NONE;

    std::mutex m_mutex; // guards the three fields below
    std::deque<std::shared_ptr<Request>> m_incoming;
    bool m_stop = false;
    bool m_ended = false; // the thread has ended (also when the connection broke)

    // Worker thread only.
    std::deque<std::shared_ptr<Request>> m_queue;
    std::shared_ptr<Request> m_awaitingTime; // an offer waiting for a server timestamp
    bool m_timeAsked = false; // a PropertyNotify carrying the time is on its way
    // A time fetched ahead of a claim, and when it came.
    std::optional<xcb_timestamp_t> m_preparedTime;
    std::chrono::steady_clock::time_point m_preparedAt;
    std::optional<xcb_get_selection_owner_cookie_t> m_claimCheck; // the last claim's, not read yet
    bool m_owned = false;
    xcb_timestamp_t m_ownedSince = 0;
    std::vector<std::pair<xcb_atom_t, std::shared_ptr<const QByteArray>>> m_data; // by type, in order
    std::vector<Transfer> m_transfers;
    std::vector<xcb_selection_request_event_t> m_waiting; // readers of a claim's data to come
};

X11ClipboardServer::Worker::~Worker()
{
    if (m_thread.joinable()) {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        const uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(m_wake, &one, sizeof one);
        m_thread.join();
    }
    if (m_wake >= 0) {
        ::close(m_wake);
    }
}

bool X11ClipboardServer::Worker::open()
{
    if (!m_x.isConnected()) {
        return false;
    }
    m_window = xcb_generate_id(m_c);
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_window, m_x.root(), -10, -10, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    m_clipboard = m_atoms("CLIPBOARD");
    m_targets = m_atoms("TARGETS");
    m_timestampAtom = m_atoms("TIMESTAMP");
    m_incr = m_atoms("INCR");
    m_stamp = m_atoms("_VQ_CLIPBOARD_STAMP");
    // One ChangeProperty request holds at most this much data; larger data goes in INCR steps.
    m_maxPropertyBytes = size_t(xcb_get_maximum_request_length(m_c)) * 4 - 64;
    if (m_clipboard == XCB_NONE || m_targets == XCB_NONE || m_incr == XCB_NONE || m_stamp == XCB_NONE) {
        return false;
    }
    m_wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wake < 0) {
        return false;
    }
    xcb_flush(m_c);
    m_thread = std::thread([this] { run(); });
    return true;
}

bool X11ClipboardServer::Worker::post(std::shared_ptr<Request> request)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_ended) {
            return false;
        }
        m_incoming.push_back(std::move(request));
    }
    const uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(m_wake, &one, sizeof one);
    return true;
}

bool X11ClipboardServer::Worker::ask(std::shared_ptr<Request> request)
{
    std::future<bool> done = request->done.get_future();
    if (!post(std::move(request))) {
        return false;
    }
    if (done.wait_for(kAnswerWait) != std::future_status::ready) {
        qCWarning(lcPlatform) << "clipboard: the X server did not answer in time";
        return false;
    }
    return done.get();
}

bool X11ClipboardServer::Worker::offer(const QList<std::pair<QString, QByteArray>>& contents)
{
    auto request = std::make_shared<Request>();
    for (const auto& [type, data] : contents) {
        request->contents.emplace_back(type.toUtf8(), std::make_shared<const QByteArray>(data));
    }
    return ask(std::move(request));
}

bool X11ClipboardServer::Worker::claim(const QString& mimeType)
{
    auto request = std::make_shared<Request>();
    request->contents.emplace_back(mimeType.toUtf8(), nullptr);
    return ask(std::move(request));
}

void X11ClipboardServer::Worker::prepareClaim()
{
    auto request = std::make_shared<Request>();
    request->kind = Kind::prepare;
    post(std::move(request));
}

bool X11ClipboardServer::Worker::provide(const QString& mimeType, const std::optional<QByteArray>& data)
{
    auto request = std::make_shared<Request>();
    request->kind = Kind::provide;
    request->contents.emplace_back(mimeType.toUtf8(), data ? std::make_shared<const QByteArray>(*data) : nullptr);
    request->refused = !data;
    return ask(std::move(request));
}

void X11ClipboardServer::Worker::release()
{
    auto request = std::make_shared<Request>();
    request->kind = Kind::release;
    ask(std::move(request));
}

void X11ClipboardServer::Worker::run()
{
    const int fd = xcb_get_file_descriptor(m_c);
    for (;;) {
        {
            std::lock_guard lock(m_mutex);
            if (m_stop) {
                break;
            }
            while (!m_incoming.empty()) {
                m_queue.push_back(std::move(m_incoming.front()));
                m_incoming.pop_front();
            }
        }
        startNextRequest();
        while (const XcbReply<xcb_generic_event_t> event{xcb_poll_for_event(m_c)}) {
            handle(event.get());
        }
        settleClaim(false);
        startNextRequest(); // the one just finished may have had a successor waiting
        xcb_flush(m_c);
        if (xcb_connection_has_error(m_c)) {
            qCWarning(lcPlatform) << "clipboard: the connection to the X server broke";
            break;
        }
        pollfd fds[2] = {{fd, POLLIN, 0}, {m_wake, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 && errno != EINTR) {
            break;
        }
        if (fds[1].revents & POLLIN) {
            uint64_t count = 0;
            [[maybe_unused]] const auto read = ::read(m_wake, &count, sizeof count);
        }
    }
    // Whoever still waits gets a refusal.
    std::lock_guard lock(m_mutex);
    m_ended = true;
    for (auto& request : m_incoming) {
        request->done.set_value(false);
    }
    m_incoming.clear();
    for (auto& request : m_queue) {
        request->done.set_value(false);
    }
    m_queue.clear();
    if (m_awaitingTime) {
        m_awaitingTime->done.set_value(false);
        m_awaitingTime.reset();
    }
}

void X11ClipboardServer::Worker::startNextRequest()
{
    while (!m_awaitingTime && !m_queue.empty()) {
        std::shared_ptr<Request> request = std::move(m_queue.front());
        m_queue.pop_front();
        // Every other request acts on the clipboard as it is.
        settleClaim(true);
        if (request->kind == Kind::release) {
            if (m_owned) {
                xcb_set_selection_owner(m_c, XCB_NONE, m_clipboard, m_ownedSince);
                m_owned = false;
                m_data.clear();
            }
            refuseWaiting();
            request->done.set_value(true);
            continue;
        }
        if (request->kind == Kind::provide) {
            onProvide(*request);
            continue;
        }
        if (request->kind == Kind::prepare) {
            m_preparedTime.reset();
            askTime();
            request->done.set_value(true);
            continue;
        }
        // A claim made with the time fetched for it, when that came in time.
        const bool claims = request->contents.size() == 1 && !request->contents.front().second;
        if (claims && m_preparedTime && std::chrono::steady_clock::now() - m_preparedAt <= kPreparedTimeLasts) {
            const xcb_timestamp_t time = *std::exchange(m_preparedTime, std::nullopt);
            takeOwnership(std::move(request), time);
            continue;
        }
        m_preparedTime.reset();
        // The time asked ahead of a claim that has not come yet serves this one.
        m_awaitingTime = std::move(request);
        askTime();
    }
}

void X11ClipboardServer::Worker::askTime()
{
    if (!m_timeAsked) {
        m_timeAsked = true;
        xcb_change_property(m_c, XCB_PROP_MODE_APPEND, m_window, m_stamp, XCB_ATOM_INTEGER, 32, 0, nullptr);
    }
}

void X11ClipboardServer::Worker::onTimestamp(xcb_timestamp_t time)
{
    m_timeAsked = false;
    std::shared_ptr<Request> request = std::move(m_awaitingTime);
    m_awaitingTime.reset();
    if (!request) {
        // Fetched ahead of a claim.
        m_preparedTime = time;
        m_preparedAt = std::chrono::steady_clock::now();
        return;
    }
    takeOwnership(std::move(request), time);
}

void X11ClipboardServer::Worker::takeOwnership(std::shared_ptr<Request> request, xcb_timestamp_t time)
{
    decltype(m_data) contents;
    for (const auto& [name, data] : request->contents) {
        const xcb_atom_t type = m_atoms(name);
        if (type == XCB_NONE) {
            request->done.set_value(false);
            return;
        }
        contents.emplace_back(type, data);
    }
    if (contents.empty()) {
        request->done.set_value(false);
        return;
    }
    xcb_set_selection_owner(m_c, m_window, m_clipboard, time);
    const bool claims = contents.size() == 1 && !contents.front().second;
    if (claims) {
        refuseWaiting();
        m_owned = true;
        m_ownedSince = time;
        m_data = std::move(contents);
        m_claimCheck = xcb_get_selection_owner(m_c, m_clipboard);
        xcb_flush(m_c);
        request->done.set_value(true);
        return;
    }
    const bool owned = selectionOwner(m_c, m_clipboard) == m_window;
    if (owned) {
        // Readers of an earlier claim get nothing from this one.
        refuseWaiting();
        m_owned = true;
        m_ownedSince = time;
        m_data = std::move(contents);
    }
    request->done.set_value(owned);
}

void X11ClipboardServer::Worker::settleClaim(bool wait)
{
    if (!m_claimCheck) {
        return;
    }
    xcb_get_selection_owner_reply_t* reply = nullptr;
    if (wait) {
        reply = xcb_get_selection_owner_reply(m_c, *m_claimCheck, nullptr);
    } else {
        void* answer = nullptr;
        xcb_generic_error_t* error = nullptr;
        if (!xcb_poll_for_reply(m_c, m_claimCheck->sequence, &answer, &error)) {
            return;
        }
        std::free(error);
        reply = static_cast<xcb_get_selection_owner_reply_t*>(answer);
    }
    m_claimCheck.reset();
    const XcbReply<xcb_get_selection_owner_reply_t> owner(reply);
    if (m_owned && (!owner || owner->owner != m_window)) {
        qCInfo(lcPlatform) << "clipboard: another program took the clipboard as the claim was made";
        m_owned = false;
        m_data.clear();
        refuseWaiting();
    }
}

void X11ClipboardServer::Worker::onProvide(Request& request)
{
    const auto& [name, data] = request.contents.front();
    const xcb_atom_t type = m_atoms(name);
    const auto pending = std::find_if(m_data.begin(), m_data.end(),
                                      [&](const auto& entry) { return entry.first == type && !entry.second; });
    if (!m_owned || pending == m_data.end()) {
        request.done.set_value(false);
        return;
    }
    if (request.refused) {
        xcb_set_selection_owner(m_c, XCB_NONE, m_clipboard, m_ownedSince);
        m_owned = false;
        m_data.clear();
        refuseWaiting();
        request.done.set_value(true);
        return;
    }
    pending->second = data;
    std::vector<xcb_selection_request_event_t> waiting;
    waiting.swap(m_waiting);
    for (const xcb_selection_request_event_t& reader : waiting) {
        onSelectionRequest(reader);
    }
    request.done.set_value(true);
}

void X11ClipboardServer::Worker::refuseWaiting()
{
    std::vector<xcb_selection_request_event_t> waiting;
    waiting.swap(m_waiting);
    for (const xcb_selection_request_event_t& reader : waiting) {
        answer(reader, XCB_NONE);
    }
}

void X11ClipboardServer::Worker::handle(const xcb_generic_event_t* event)
{
    switch (event->response_type & 0x7f) {
    case XCB_PROPERTY_NOTIFY: {
        const auto* e = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (e->window == m_window && e->atom == m_stamp && e->state == XCB_PROPERTY_NEW_VALUE) {
            onTimestamp(e->time);
        } else if (e->state == XCB_PROPERTY_DELETE) {
            onPropertyDeleted(e->window, e->atom);
        }
        break;
    }
    case XCB_SELECTION_REQUEST:
        onSelectionRequest(*reinterpret_cast<const xcb_selection_request_event_t*>(event));
        break;
    case XCB_SELECTION_CLEAR: {
        const auto* e = reinterpret_cast<const xcb_selection_clear_event_t*>(event);
        if (e->selection == m_clipboard && e->owner == m_window) {
            m_owned = false;
            m_data.clear(); // transfers under way keep their own reference
            refuseWaiting();
        }
        break;
    }
    case XCB_DESTROY_NOTIFY: {
        // A reader that went away in the middle of a transfer.
        const auto* e = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
        std::erase_if(m_transfers, [&](const Transfer& t) { return t.requestor == e->window; });
        break;
    }
    case 0: // an error, e.g. a reader's window that went away during a transfer
        break;
    default:
        break;
    }
}

void X11ClipboardServer::Worker::onSelectionRequest(const xcb_selection_request_event_t& request)
{
    // Obsolete readers name no property: the target then serves as one.
    const xcb_atom_t property = request.property == XCB_NONE ? request.target : request.property;
    bool answered = false;
    if (request.selection == m_clipboard && request.owner == m_window && m_owned && !m_data.empty()) {
        const auto offered = std::find_if(m_data.begin(), m_data.end(),
                                          [&](const auto& entry) { return entry.first == request.target; });
        if (request.target == m_targets) {
            std::vector<xcb_atom_t> targets{m_targets, m_timestampAtom};
            for (const auto& entry : m_data) {
                targets.push_back(entry.first);
            }
            xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32,
                                uint32_t(targets.size()), targets.data());
            answered = true;
        } else if (request.target == m_timestampAtom) {
            xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_INTEGER, 32, 1,
                                &m_ownedSince);
            answered = true;
        } else if (offered != m_data.end() && !offered->second) {
            m_waiting.push_back(request); // answered once the claim's data is provided
            return;
        } else if (offered != m_data.end()) {
            answered = sendData(request.requestor, property, offered->first, offered->second);
        }
    }
    answer(request, answered ? property : XCB_NONE);
}

bool X11ClipboardServer::Worker::sendData(xcb_window_t requestor, xcb_atom_t property, xcb_atom_t type,
                                          const std::shared_ptr<const QByteArray>& data)
{
    const size_t size = size_t(data->size());
    if (size <= m_maxPropertyBytes) {
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, requestor, property, type, 8, uint32_t(size),
                            data->constData());
        return true;
    }
    // INCR: the size first; each time the reader deletes the property, the next piece.
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_c, requestor, XCB_CW_EVENT_MASK, &events);
    const uint32_t total = uint32_t(std::min<size_t>(size, UINT32_MAX));
    xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, requestor, property, m_incr, 32, 1, &total);
    std::erase_if(m_transfers, [&](const Transfer& t) { return t.requestor == requestor && t.property == property; });
    m_transfers.push_back(Transfer{requestor, property, type, data, 0});
    return true;
}

void X11ClipboardServer::Worker::onPropertyDeleted(xcb_window_t window, xcb_atom_t property)
{
    auto it = std::find_if(m_transfers.begin(), m_transfers.end(),
                           [&](const Transfer& t) { return t.requestor == window && t.property == property; });
    if (it == m_transfers.end()) {
        return;
    }
    const size_t left = size_t(it->data->size()) - it->offset;
    const size_t piece = std::min(left, kIncrChunk);
    // The last piece is empty: it tells the reader the transfer is complete.
    xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, window, property, it->type, 8, uint32_t(piece),
                        it->data->constData() + it->offset);
    it->offset += piece;
    if (piece == 0) {
        m_transfers.erase(it);
        const bool more = std::any_of(m_transfers.begin(), m_transfers.end(),
                                      [&](const Transfer& t) { return t.requestor == window; });
        if (!more) {
            const uint32_t none = XCB_EVENT_MASK_NO_EVENT;
            xcb_change_window_attributes(m_c, window, XCB_CW_EVENT_MASK, &none);
        }
    }
}

void X11ClipboardServer::Worker::answer(const xcb_selection_request_event_t& request, xcb_atom_t property)
{
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request.time;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    notify.property = property;
    char event[32] = {}; // SendEvent always carries 32 bytes
    std::memcpy(event, &notify, sizeof notify);
    xcb_send_event(m_c, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, event);
}

std::unique_ptr<X11ClipboardServer> X11ClipboardServer::start()
{
    auto worker = std::make_unique<Worker>();
    if (!worker->open()) {
        qCInfo(lcPlatform) << "clipboard: no serving thread; Qt's clipboard serves the program's copies";
        return nullptr;
    }
    return std::unique_ptr<X11ClipboardServer>(new X11ClipboardServer(std::move(worker)));
}

X11ClipboardServer::X11ClipboardServer(std::unique_ptr<Worker> worker) : m_worker(std::move(worker)) {}

X11ClipboardServer::~X11ClipboardServer() = default;

bool X11ClipboardServer::offer(const QString& mimeType, const QByteArray& data)
{
    return m_worker->offer({{mimeType, data}});
}

bool X11ClipboardServer::offer(const QList<std::pair<QString, QByteArray>>& contents)
{
    return m_worker->offer(contents);
}

bool X11ClipboardServer::claim(const QString& mimeType)
{
    return m_worker->claim(mimeType);
}

void X11ClipboardServer::prepareClaim()
{
    m_worker->prepareClaim();
}

bool X11ClipboardServer::provide(const QString& mimeType, const std::optional<QByteArray>& data)
{
    return m_worker->provide(mimeType, data);
}

void X11ClipboardServer::release()
{
    m_worker->release();
}

quint32 X11ClipboardServer::window() const
{
    return m_worker->window();
}

} // namespace vq::platform
