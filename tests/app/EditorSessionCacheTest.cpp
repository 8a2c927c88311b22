// The remembered editing layers of shelf items, and the revision an edited image is given.
#include "app/EditorSessionCache.h"
#include "app/FilmBinding.h"

#include <gtest/gtest.h>

using namespace vq;
using namespace vq::app;

namespace {

// A session with one smart mask over an image of about bytes bytes.
editor::EditorSession layered(qint64 bytes)
{
    const int side = int(std::sqrt(double(bytes) / 4));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    editor::EditorSession session;
    session.original = image;
    session.state.source = image;
    session.state.smartRects = {QRectF(1, 1, 2, 2)};
    return session;
}

} // namespace

TEST(EditorSessionCache, KeepsLayeredSessionsOfLiveItemsAtTheirRevision)
{
    EditorSessionCache cache;
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    cache.remember(a, layered(4000), 3, {a, b});
    ASSERT_TRUE(cache.sessionFor(a, 3));
    EXPECT_FALSE(cache.sessionFor(a, 4)); // the item changed since
    EXPECT_TRUE(cache.contains(a)); // but the entry stays until pruned
    cache.remember(b, layered(4000), 0, {a, b});
    EXPECT_TRUE(cache.sessionFor(b, std::nullopt)); // no revision matches 0

    // A session without layers forgets the item; so does an item that left the shelf.
    editor::EditorSession bare = layered(4000);
    bare.state.smartRects.clear();
    cache.remember(b, bare, 0, {a, b});
    EXPECT_FALSE(cache.contains(b));
    cache.prune({b});
    EXPECT_EQ(cache.size(), 0);
    cache.remember(a, layered(4000), 0, {b});
    EXPECT_FALSE(cache.contains(a));
}

TEST(EditorSessionCache, StaysWithinItsBudgetDroppingTheItemsLongestOnTheShelfButNeverTheNewest)
{
    EditorSessionCache cache;
    QList<QUuid> shelf; // newest first, as the store keeps them
    for (int i = 0; i < 4; ++i) {
        shelf.append(QUuid::createUuid());
    }
    // Remembered in another order than the items' age: the oldest item (last) is edited first.
    // The original and the source are one image: counted once, about 10 MB each entry.
    cache.remember(shelf[1], layered(10'000'000), 0, shelf);
    cache.remember(shelf[3], layered(10'000'000), 0, shelf);
    cache.remember(shelf[2], layered(10'000'000), 0, shelf);
    EXPECT_EQ(cache.size(), 3);
    cache.remember(shelf[0], layered(10'000'000), 0, shelf);
    EXPECT_LE(cache.bytes(), EditorSessionCache::kByteBudget);
    EXPECT_FALSE(cache.contains(shelf[3])) << "the item longest on the shelf goes first";
    EXPECT_TRUE(cache.contains(shelf[1])) << "though it was remembered first";
    EXPECT_TRUE(cache.contains(shelf[0]));

    // One entry larger than the budget alone is kept, and everything else goes.
    cache.remember(shelf[3], layered(40'000'000), 0, shelf);
    EXPECT_EQ(cache.size(), 1);
    EXPECT_TRUE(cache.contains(shelf[3]));
}

TEST(EditorSessionCache, CountsTheWatermarksLogo)
{
    editor::EditorSession session = layered(40'000);
    const qint64 without = EditorSessionCache::imageBytes(session);
    annotations::WatermarkMark mark;
    mark.content.logo = QImage(100, 50, QImage::Format_ARGB32);
    session.state.watermark = mark;
    EXPECT_EQ(EditorSessionCache::imageBytes(session), without + 100 * 4 * 50);
}

TEST(FilmBinding, GivesAnEditedImageTheRevisionItStandsFor)
{
    const QImage original(8, 8, QImage::Format_ARGB32);
    const QImage atOpen = original.copy();
    const QImage saved = original.copy();
    FilmBinding binding;
    binding.original = original;
    binding.displayedAtOpen = atOpen;
    binding.revisionAtOpen = 4;
    binding.savedImage = saved;
    binding.savedRevision = 6;
    struct Case {
        const char* name;
        QImage image;
        std::optional<qint64> revision;
    };
    // Identity counts, not content: every image here has the same pixels.
    for (const Case& c : {Case{"at open", atOpen, 4}, Case{"saved", saved, 6}, Case{"original", original, 0},
                          Case{"equal pixels, another image", original.copy(), std::nullopt}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(binding.revisionFor(c.image), c.revision);
    }
}
