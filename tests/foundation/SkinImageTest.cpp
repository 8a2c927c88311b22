/*
 * Checks the cache that all skinImage calls share: a successful load adds its name, a trim drops
 * all but status-logo, a failed load adds nothing. Each test trims first because the cache
 * outlives a test.
 */
#include "foundation/SkinImage.h"

#include <gtest/gtest.h>

using namespace vq;
using namespace vq::foundation;

TEST(SkinImage, LoadsShippedImagesCachesThemAndTrimsAllButTheStatusLogo)
{
    trimSkinImageCache();
    const auto statusLogo = skinImage("status-logo");
    const auto logo = skinImage("logo");
    ASSERT_TRUE(statusLogo && logo);
    EXPECT_FALSE(statusLogo->isNull());
    EXPECT_GE(logo->width(), 64);
    // The lists are compared in order: logo comes first although status-logo was loaded before it.
    EXPECT_EQ(cachedSkinImageNames(), (QStringList{"logo", "status-logo"}));

    trimSkinImageCache();
    EXPECT_EQ(cachedSkinImageNames(), QStringList{"status-logo"});
    ASSERT_TRUE(skinImage("logo")); // loaded again after the trim
    EXPECT_EQ(cachedSkinImageNames(), (QStringList{"logo", "status-logo"}));
}

TEST(SkinImage, AMissingImageIsNotCached)
{
    trimSkinImageCache();
    EXPECT_FALSE(skinImage("no-such-image"));
    EXPECT_FALSE(cachedSkinImageNames().contains("no-such-image"));
    EXPECT_FALSE(skinImage("no-such-image"));
}
