/*
 * Checks the display text of one binding: key code 1 with mask 0x1800 reads "Ctrl+Alt+S".
 */
#include "app/shortcuts/ShortcutBinding.h"

#include <gtest/gtest.h>

TEST(ShortcutBinding, Smoke)
{
    EXPECT_EQ(vq::ShortcutBinding({1, 0x1800}).displayText(), "Ctrl+Alt+S");
}
