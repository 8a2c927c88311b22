// Splits the X screen into RandR 1.5 monitors and holds them: the server drops a client's
// monitors when that client disconnects, so `xrandr --setmonitor` alone leaves nothing behind.
//   x-monitors [--start N] WxH+X+Y [WxH+X+Y ...]
// The monitors are named VQ-N, VQ-N+1, ... (N = 0 by default); VQ-0 is primary and takes over
// the screen's outputs (so the automatic monitor of those outputs disappears). Setting a monitor
// that exists under the same name replaces it, which is how a test moves or resizes one. Prints "ready" once they are
// set, then stays connected until it is killed or the server goes away.
#include <xcb/randr.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Geometry {
    int width, height, x, y;
};

template <class T>
struct FreeDeleter {
    void operator()(T* p) const { std::free(p); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeDeleter<T>>;

bool setMonitor(xcb_connection_t* c, xcb_window_t root, const std::string& name, const Geometry& g, bool primary,
                const std::vector<xcb_randr_output_t>& outputs)
{
    Reply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(name.size()), name.c_str()), nullptr));
    if (!atom) {
        return false;
    }
    // The request is built by hand: libxcb-randr 1.15 sends SetMonitor with an unpadded length
    // from uninitialised memory now and then, which closes the connection.
    struct Request {
        uint8_t major;
        uint8_t minor;
        uint16_t length;
        xcb_window_t window;
        xcb_randr_monitor_info_t info;
    };
    std::vector<uint8_t> bytes(sizeof(Request) + 4 * outputs.size(), 0);
    auto* request = reinterpret_cast<Request*>(bytes.data());
    request->window = root;
    request->info.name = atom->atom;
    request->info.primary = primary;
    request->info.automatic = 0;
    request->info.nOutput = static_cast<uint16_t>(outputs.size());
    request->info.x = static_cast<int16_t>(g.x);
    request->info.y = static_cast<int16_t>(g.y);
    request->info.width = static_cast<uint16_t>(g.width);
    request->info.height = static_cast<uint16_t>(g.height);
    // 96 dots per inch.
    request->info.width_in_millimeters = static_cast<uint32_t>(g.width * 254 / 960);
    request->info.height_in_millimeters = static_cast<uint32_t>(g.height * 254 / 960);
    std::memcpy(bytes.data() + sizeof(Request), outputs.data(), 4 * outputs.size());

    iovec parts[4];
    parts[2].iov_base = bytes.data();
    parts[2].iov_len = bytes.size();
    parts[3].iov_base = nullptr;
    parts[3].iov_len = 0;
    xcb_protocol_request_t protocol{};
    protocol.count = 2;
    protocol.ext = &xcb_randr_id;
    protocol.opcode = XCB_RANDR_SET_MONITOR;
    protocol.isvoid = 1;
    const unsigned sequence = xcb_send_request(c, XCB_REQUEST_CHECKED, parts + 2, &protocol);
    xcb_generic_error_t* error = xcb_request_check(c, xcb_void_cookie_t{sequence});
    if (error) {
        std::fprintf(stderr, "x-monitors: SetMonitor %s refused (error %d)\n", name.c_str(), error->error_code);
        std::free(error);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<Geometry> monitors;
    int start = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--start") == 0 && i + 1 < argc) {
            start = std::atoi(argv[++i]);
            continue;
        }
        Geometry g{};
        if (std::sscanf(argv[i], "%dx%d+%d+%d", &g.width, &g.height, &g.x, &g.y) != 4 || g.width <= 0 || g.height <= 0) {
            std::fprintf(stderr, "x-monitors: bad geometry %s (want WxH+X+Y)\n", argv[i]);
            return 2;
        }
        monitors.push_back(g);
    }
    if (monitors.empty()) {
        std::fprintf(stderr, "usage: x-monitors [--start N] WxH+X+Y [WxH+X+Y ...]\n");
        return 2;
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "x-monitors: cannot connect to the X server\n");
        return 1;
    }
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    Reply<xcb_randr_query_version_reply_t> version(xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 6), nullptr));
    if (!version || version->major_version < 1 || (version->major_version == 1 && version->minor_version < 5)) {
        std::fprintf(stderr, "x-monitors: the server lacks RandR 1.5\n");
        return 1;
    }
    Reply<xcb_randr_get_screen_resources_current_reply_t> resources(
        xcb_randr_get_screen_resources_current_reply(c, xcb_randr_get_screen_resources_current(c, root), nullptr));
    std::vector<xcb_randr_output_t> outputs;
    if (resources) {
        const auto* first = xcb_randr_get_screen_resources_current_outputs(resources.get());
        outputs.assign(first, first + xcb_randr_get_screen_resources_current_outputs_length(resources.get()));
    }
    for (size_t i = 0; i < monitors.size(); ++i) {
        const int index = start + static_cast<int>(i);
        if (!setMonitor(c, root, "VQ-" + std::to_string(index), monitors[i], index == 0,
                        index == 0 ? outputs : std::vector<xcb_randr_output_t>{})) {
            return 1;
        }
    }
    std::printf("ready\n");
    std::fflush(stdout);
    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        std::free(event);
    }
    xcb_disconnect(c);
    return 0;
}
