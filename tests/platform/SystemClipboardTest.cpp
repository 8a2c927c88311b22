/*
 * Writes bytes under one MIME type and checks that they read back unchanged, that another type
 * gives nothing and that the change count rises.
 */
#include "platform/SystemClipboard.h"

#include <gtest/gtest.h>

using vq::platform::SystemClipboard;

TEST(SystemClipboard, OffersTheDataUnderItsTypeAndCountsTheChange)
{
    SystemClipboard clipboard;
    const quint64 before = clipboard.changeCount();
    const QByteArray data("\x89PNG\r\n\x1a\n-not-really", 19);
    ASSERT_TRUE(clipboard.write("image/png", data));
    EXPECT_EQ(clipboard.read("image/png"), data);
    EXPECT_FALSE(clipboard.read("text/plain"));
    EXPECT_GT(clipboard.changeCount(), before);
}
