#include "foundation/Weakly.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

struct Owner : QObject {
    QStringList heard;
};

// Kept the way the other units keep a callback: in a std::function that outlives the owner.
TEST(Weakly, ReachesTheOwnerWhileItLivesAndNothingAfter)
{
    auto owner = std::make_unique<Owner>();
    const std::function<void(const QString&, int)> call =
        vq::foundation::weakly(*owner, [](Owner& o, const QString& text, int n) { o.heard << text.repeated(n); });
    const std::function<int(int)> ask =
        vq::foundation::weaklyOr(*owner, -1, [](Owner& o, int n) { return int(o.heard.size()) + n; });
    const auto copy = call;

    call(QStringLiteral("ab"), 2);
    copy(QStringLiteral("c"), 1);
    EXPECT_EQ(owner->heard, (QStringList{QStringLiteral("abab"), QStringLiteral("c")}));
    EXPECT_EQ(ask(10), 12);

    owner.reset();
    call(QStringLiteral("late"), 1); // would write through a dangling owner
    copy(QStringLiteral("late"), 1);
    EXPECT_EQ(ask(10), -1);
}

// A callback that needs two owners goes quiet when either goes, whichever goes first.
TEST(Weakly, WithTwoOwnersReachesBothOnlyWhileBothLive)
{
    for (const bool firstGoes : {true, false}) {
        auto first = std::make_unique<Owner>();
        auto second = std::make_unique<Owner>();
        const std::function<void(int)> call = vq::foundation::weakly(*first, *second, [](Owner& a, Owner& b, int n) {
            a.heard << QString::number(n);
            b.heard << QString::number(-n);
        });
        call(1);
        EXPECT_EQ(first->heard, QStringList{QStringLiteral("1")});
        EXPECT_EQ(second->heard, QStringList{QStringLiteral("-1")});

        (firstGoes ? first : second).reset();
        call(2); // would write through the one that went
        Owner& left = firstGoes ? *second : *first;
        EXPECT_EQ(left.heard.size(), 1) << "first goes: " << firstGoes;
    }
}

} // namespace
