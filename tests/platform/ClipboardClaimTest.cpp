#include "platform/X11ClipboardServer.h"
#include "platform/XcbAtoms.h"
#include "platform/XcbConnection.h"
#include "platform/XcbReply.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <thread>

using namespace vq::platform;

namespace {

// Another program's paste: converts CLIPBOARD to a type and reads the answer. Nullopt while no
// answer came within the wait; an empty answer is a refusal.
class Reader {
public:
    Reader()
    {
        c = x.get();
        window = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, x.root(), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_flush(c);
    }

    void ask(const char* type)
    {
        xcb_convert_selection(c, window, internAtom(c, "CLIPBOARD"), internAtom(c, type), internAtom(c, "VQ_READ"),
                              XCB_CURRENT_TIME);
        xcb_flush(c);
    }

    // The answer to the last ask: the data, "" for a refusal, nullopt when none came in time.
    std::optional<QByteArray> answer(std::chrono::milliseconds wait)
    {
        const auto end = std::chrono::steady_clock::now() + wait;
        while (std::chrono::steady_clock::now() < end) {
            while (const XcbEvent event{xcb_poll_for_event(c)}) {
                if ((event->response_type & 0x7F) != XCB_SELECTION_NOTIFY) {
                    continue;
                }
                const auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(event.get());
                if (notify->property == XCB_NONE) {
                    return QByteArray();
                }
                XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
                    c, xcb_get_property(c, 1, window, notify->property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20),
                    nullptr));
                return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                                  xcb_get_property_value_length(reply.get()));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return std::nullopt;
    }

    XcbConnection x;
    xcb_connection_t* c = nullptr;
    xcb_window_t window = XCB_NONE;
};

// The clipboard's owner as the reader sees it once it is expected, or what it is after a wait: a
// claim returns once it is sent, and the server may still serve the reader's request before it.
xcb_window_t ownerOnceItIs(const Reader& reader, xcb_window_t expected)
{
    const xcb_atom_t clipboard = internAtom(reader.c, "CLIPBOARD");
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    xcb_window_t owner = selectionOwner(reader.c, clipboard);
    while (owner != expected && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        owner = selectionOwner(reader.c, clipboard);
    }
    return owner;
}

// A claim holds the clipboard before its data exists: a paste of the type waits for it and gets
// it once provided, a later paste gets it at once; a claim given up without data refuses the
// waiting paste and leaves the clipboard empty.
TEST(ClipboardClaim, APasteWaitsForTheClaimedDataOrIsRefusedWithoutIt)
{
    auto server = X11ClipboardServer::start();
    ASSERT_TRUE(server) << "needs an X server";
    Reader reader;

    ASSERT_TRUE(server->claim(QStringLiteral("image/png")));
    EXPECT_EQ(ownerOnceItIs(reader, server->window()), server->window());
    reader.ask("image/png");
    EXPECT_EQ(reader.answer(std::chrono::milliseconds(150)), std::nullopt) << "the paste waits for the data";
    ASSERT_TRUE(server->provide(QStringLiteral("image/png"), QByteArray("\x89PNG data")));
    EXPECT_EQ(reader.answer(std::chrono::seconds(5)), QByteArray("\x89PNG data"));
    reader.ask("image/png");
    EXPECT_EQ(reader.answer(std::chrono::seconds(5)), QByteArray("\x89PNG data"));
    EXPECT_FALSE(server->provide(QStringLiteral("image/png"), QByteArray("again"))) << "the claim was fulfilled";

    ASSERT_TRUE(server->claim(QStringLiteral("image/png")));
    reader.ask("image/png");
    EXPECT_EQ(reader.answer(std::chrono::milliseconds(100)), std::nullopt);
    ASSERT_TRUE(server->provide(QStringLiteral("image/png"), std::nullopt));
    EXPECT_EQ(reader.answer(std::chrono::seconds(5)), QByteArray()) << "refused";
    EXPECT_EQ(ownerOnceItIs(reader, XCB_NONE), xcb_window_t(XCB_NONE));

    // A plain offer after a claim ends it: the claim's data no longer lands.
    ASSERT_TRUE(server->claim(QStringLiteral("image/png")));
    ASSERT_TRUE(server->offer(QStringLiteral("text/plain"), QByteArray("text")));
    EXPECT_FALSE(server->provide(QStringLiteral("image/png"), QByteArray("late")));
}

// A claim prepared at the press takes the clipboard with the server's time fetched then: readers
// see it held and are told that time, which is no later than the claim itself.
TEST(ClipboardClaim, APreparedClaimTakesTheClipboardWithTheTimeFetchedAhead)
{
    auto server = X11ClipboardServer::start();
    ASSERT_TRUE(server) << "needs an X server";
    Reader reader;
    server->prepareClaim();
    ASSERT_TRUE(server->claim(QStringLiteral("image/png")));
    ASSERT_EQ(ownerOnceItIs(reader, server->window()), server->window());
    reader.ask("TIMESTAMP");
    const std::optional<QByteArray> stamp = reader.answer(std::chrono::seconds(5));
    ASSERT_TRUE(stamp);
    ASSERT_EQ(stamp->size(), 4);
    quint32 time = 0;
    std::memcpy(&time, stamp->constData(), 4);
    EXPECT_NE(time, 0u);
    ASSERT_TRUE(server->provide(QStringLiteral("image/png"), QByteArray("png")));
    reader.ask("image/png");
    EXPECT_EQ(reader.answer(std::chrono::seconds(5)), QByteArray("png"));
}

} // namespace
