#include "FilledWindowSupport.h"
#include "platform/XcbAtomCache.h"
#include "platform/XcbAtoms.h"
#include "platform/XcbConnection.h"
#include "platform/XcbReply.h"
#include "platform/XcbShmImage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <future>
#include <vector>

using namespace vq::platform;

namespace {

// Sends one request and gives its sequence number: the gap between two such numbers is the
// number of requests sent in between.
unsigned sequenceNow(xcb_connection_t* c)
{
    const xcb_get_input_focus_cookie_t cookie = xcb_get_input_focus(c);
    XcbReply<xcb_get_input_focus_reply_t>(xcb_get_input_focus_reply(c, cookie, nullptr));
    return cookie.sequence;
}

quint32 pixelAt(const XcbShmImage& image, int x, int y)
{
    quint32 value;
    std::memcpy(&value, image.pixels() + std::size_t(y) * std::size_t(image.stride()) + std::size_t(x) * 4, 4);
    return value & 0xFFFFFFu; // the pad byte of a 24-bit visual is undefined
}

class XcbHelpers : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_x.isConnected()) << "needs an X server";
        ASSERT_TRUE(XcbShmImage::serverSupports(m_x.get()));
        // Two bands, one above the other, so a row read from the wrong place shows.
        m_top = showFilled(m_x, QRect(100, 50, 40, 20), kTop);
        m_bottom = showFilled(m_x, QRect(100, 70, 40, 20), kBottom);
    }
    void TearDown() override
    {
        xcb_destroy_window(m_x.get(), m_top);
        xcb_destroy_window(m_x.get(), m_bottom);
        xcb_flush(m_x.get());
    }

    static constexpr quint32 kTop = 0x3366CC;
    static constexpr quint32 kBottom = 0xCC9933;
    XcbConnection m_x;
    xcb_window_t m_top = 0;
    xcb_window_t m_bottom = 0;
};

TEST_F(XcbHelpers, SharedImageReadsAreasOfEverySizeInTheirOwnRows)
{
    XcbShmImage image(m_x.get());
    // Small, then larger (the memory grows), then smaller again (the memory is kept, the rows
    // are packed at the new width): each read lands where it should.
    const struct {
        QRect area;
        QPoint top; // a pixel of the upper band, in the picture
        QPoint bottom; // one of the lower band
    } reads[] = {
        {QRect(110, 65, 8, 10), {2, 2}, {2, 7}},
        {QRect(100, 50, 40, 40), {39, 19}, {0, 20}},
        {QRect(120, 60, 3, 20), {2, 9}, {0, 10}},
    };
    for (const auto& read : reads) {
        SCOPED_TRACE(read.area.width());
        ASSERT_TRUE(image.read(m_x.root(), read.area));
        EXPECT_EQ(image.size(), read.area.size());
        EXPECT_EQ(image.stride(), read.area.width() * 4);
        EXPECT_EQ(pixelAt(image, read.top.x(), read.top.y()), kTop);
        EXPECT_EQ(pixelAt(image, read.bottom.x(), read.bottom.y()), kBottom);
    }
    // A window is a drawable too: its own pixels, from its own origin.
    ASSERT_TRUE(image.read(m_bottom, QRect(0, 0, 40, 20)));
    EXPECT_EQ(pixelAt(image, 0, 0), kBottom);
    EXPECT_EQ(pixelAt(image, 39, 19), kBottom);
}

TEST_F(XcbHelpers, SharedImageRefusedReadGivesUpItsMemoryAndTheNextOneWorks)
{
    XcbShmImage image(m_x.get());
    ASSERT_TRUE(image.read(m_x.root(), QRect(100, 50, 40, 40)));
    const int rootWidth = m_x.screen()->width_in_pixels;
    // Off the root's right edge: the server refuses the whole read.
    EXPECT_FALSE(image.read(m_x.root(), QRect(rootWidth - 10, 0, 20, 20)));
    EXPECT_FALSE(image.isAttached());
    EXPECT_TRUE(image.size().isEmpty());
    EXPECT_FALSE(image.read(m_x.root(), QRect()));
    ASSERT_TRUE(image.read(m_x.root(), QRect(100, 60, 10, 20)));
    EXPECT_EQ(pixelAt(image, 5, 5), kTop);
    EXPECT_EQ(pixelAt(image, 5, 15), kBottom);
}

TEST_F(XcbHelpers, AtomCacheAsksTheServerOncePerName)
{
    xcb_connection_t* c = m_x.get();
    XcbAtomCache atoms(c);
    const xcb_atom_t stamp = atoms("_VQ_TEST_STAMP");
    ASSERT_NE(stamp, xcb_atom_t(XCB_ATOM_NONE));
    EXPECT_EQ(stamp, internAtom(c, "_VQ_TEST_STAMP", true));
    EXPECT_EQ(atoms("WM_NAME"), xcb_atom_t(XCB_ATOM_WM_NAME));

    const unsigned before = sequenceNow(c);
    EXPECT_EQ(atoms("_VQ_TEST_STAMP"), stamp);
    EXPECT_EQ(atoms("WM_NAME"), xcb_atom_t(XCB_ATOM_WM_NAME));
    EXPECT_EQ(sequenceNow(c), before + 1) << "a known name went to the server again";

    // Threads that ask for the same new name at once all get the one atom.
    std::vector<std::future<xcb_atom_t>> lookups;
    for (int i = 0; i < 4; ++i) {
        lookups.push_back(std::async(std::launch::async, [&atoms] { return atoms("_VQ_TEST_SHARED"); }));
    }
    std::vector<xcb_atom_t> found;
    for (auto& lookup : lookups) {
        found.push_back(lookup.get());
    }
    const xcb_atom_t shared = internAtom(c, "_VQ_TEST_SHARED", true);
    EXPECT_NE(shared, xcb_atom_t(XCB_ATOM_NONE));
    EXPECT_EQ(found, std::vector<xcb_atom_t>(4, shared));

    XcbAtomCache unconnected;
    EXPECT_EQ(unconnected("WM_NAME"), xcb_atom_t(XCB_ATOM_NONE));
}

} // namespace
