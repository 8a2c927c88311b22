/*
 * Checks the two functions that edit a list of chosen ids in place: a toggle adds an id at the end
 * or takes it out, and a prune drops ids that are no longer present.
 */
#include "shelf/controller/SelectionList.h"

#include <gtest/gtest.h>

namespace vq::shelf {
namespace {

QList<QUuid> makeIds(int n)
{
    QList<QUuid> ids;
    for (int i = 0; i < n; ++i) {
        ids.append(QUuid::createUuid());
    }
    return ids;
}

TEST(SelectionList, ToggleKeepsOrderAndCapsAtTen)
{
    const QList<QUuid> ids = makeIds(12);
    QList<QUuid> list;
    toggleSelectedID(ids[0], list);
    toggleSelectedID(ids[0], list);
    EXPECT_TRUE(list.isEmpty()) << "toggling twice undoes it";

    for (int i = 0; i < 10; ++i) {
        toggleSelectedID(ids[i], list);
    }
    toggleSelectedID(ids[10], list);
    EXPECT_EQ(list, ids.mid(0, 10)) << "the eleventh choice is ignored";
    // Taking out index 3 leaves nine ids, so ids[11] now has room and goes to the end, not into
    // the gap.
    toggleSelectedID(ids[3], list);
    toggleSelectedID(ids[11], list);
    QList<QUuid> expected = ids.mid(0, 10);
    expected.removeAt(3);
    expected.append(ids[11]);
    EXPECT_EQ(list, expected);

    QList<QUuid> repeated{ids[0], ids[1], ids[0]};
    toggleSelectedID(ids[0], repeated);
    EXPECT_EQ(repeated, QList<QUuid>{ids[1]}) << "every occurrence goes";
}

TEST(SelectionList, PruneKeepsOnlyPresentEntriesInOrder)
{
    const QList<QUuid> ids = makeIds(4);
    QList<QUuid> list = ids;
    // The order of the present ids does not count: 3 before 1 still gives 1, 3, and the unknown id
    // is not added.
    pruneSelectedIDs({ids[3], ids[1], QUuid::createUuid()}, list);
    EXPECT_EQ(list, (QList<QUuid>{ids[1], ids[3]}));
    pruneSelectedIDs({}, list);
    EXPECT_TRUE(list.isEmpty());
}

} // namespace
} // namespace vq::shelf
