#include "capture/selection/AccessibleBoxSearch.h"

#include "platform/FakeAccessibleElements.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace vq;
using namespace vq::capture;
using platform::AccessibleRole;
using Node = platform::FakeAccessibleElements::Node;

namespace {

constexpr qint64 kPid = 4242;
const QRectF kWindow(100, 100, 800, 600);

// A window of an editor: a sidebar with a small list in it, a content area, and one element
// that covers nearly the whole window (its root pane).
QList<Node> editorTree()
{
    return {
        {QStringLiteral("/app"), std::nullopt, AccessibleRole::application, {}},
        {QStringLiteral("/frame"), QRect(100, 100, 800, 600), AccessibleRole::window, QStringLiteral("/app")},
        {QStringLiteral("/pane"), QRect(102, 102, 796, 596), AccessibleRole::other, QStringLiteral("/frame")},
        {QStringLiteral("/sidebar"), QRect(100, 130, 200, 570), AccessibleRole::other, QStringLiteral("/pane")},
        {QStringLiteral("/list"), QRect(100, 160, 130, 90), AccessibleRole::other, QStringLiteral("/sidebar")},
        {QStringLiteral("/button"), QRect(110, 170, 40, 20), AccessibleRole::other, QStringLiteral("/list")},
        {QStringLiteral("/content"), QRect(300, 130, 600, 570), std::nullopt, QStringLiteral("/pane")},
        {QStringLiteral("/dialog"), QRect(300, 300, 300, 200), AccessibleRole::window, QStringLiteral("/content")},
    };
}

bool waitUntil(const std::function<bool()>& done)
{
    const QDeadlineTimer deadline(std::chrono::seconds(20));
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
    return true;
}

// What find gives once the application has answered for p's cell.
std::optional<QRectF> settled(AccessibleBoxSearch& search, qint64 pid, QRectF window, QPointF p)
{
    search.find(pid, window, p);
    EXPECT_TRUE(waitUntil([&] { return !search.asking(); }));
    return search.find(pid, window, p);
}

struct Search {
    std::shared_ptr<platform::FakeAccessibleElements> elements = std::make_shared<platform::FakeAccessibleElements>();
    AccessibleBoxSearch search{elements, QPoint(0, 0), 1.0, false};
    int answers = 0;
    Search()
    {
        elements->setTree(kPid, editorTree());
        QObject::connect(&search, &AccessibleBoxSearch::answered, [this] { ++answers; });
    }
    std::optional<QRectF> settled(QPointF p) { return ::settled(search, kPid, kWindow, p); }
};

} // namespace

// The walk upwards from the innermost element: the first large box wins, a smaller one is kept
// while the walk goes on, and neither the window's elements, nor one covering nearly all of it,
// nor one that misses the pointer is a box.
TEST(AccessibleBoxSearch, TakesTheFirstLargeBoxUpFromThePointer)
{
    const struct {
        QPointF at;
        std::optional<QRectF> box;
        const char* why;
    } cases[] = {
        {{120, 175}, QRectF(100, 130, 200, 570), "the sidebar is large; the list and button below it are passed"},
        {{500, 600}, QRectF(300, 130, 600, 570), "the content area, though its role cannot be read"},
        {{400, 400}, QRectF(300, 130, 600, 570), "a dialog element is a window, passed over"},
        {{101, 101}, std::nullopt, "only the frame holds the corner"},
    };
    for (const auto& c : cases) {
        Search s;
        EXPECT_EQ(s.settled(c.at), c.box) << c.why;
    }

    // With a sidebar too low the list (small, but a box) is what remains.
    Search narrow;
    QList<Node> tree = editorTree();
    tree[3].extents = QRect(100, 130, 200, 60); // too low to be a box
    narrow.elements->setTree(kPid, tree);
    EXPECT_EQ(narrow.settled({120, 175}), QRectF(100, 160, 130, 90));
    EXPECT_DOUBLE_EQ(narrow.elements->lastTimeout(), 0.035);
}

// The box is clipped to the window, and desktop pixels become the display's points.
TEST(AccessibleBoxSearch, PlacesBoxesOnTheDisplayAtItsScale)
{
    auto elements = std::make_shared<platform::FakeAccessibleElements>();
    elements->setTree(kPid,
                      {
                          {QStringLiteral("/frame"), QRect(1920 + 200, 200, 1600, 1200), AccessibleRole::window, {}},
                          {QStringLiteral("/panel"), QRect(1920 + 200, 100, 600, 800), AccessibleRole::other,
                           QStringLiteral("/frame")},
                      });
    // The second display starts at desktop pixel 1920 and shows two pixels per point.
    AccessibleBoxSearch search(elements, QPoint(1920, 0), 2.0, false);
    EXPECT_EQ(settled(search, kPid, QRectF(100, 100, 800, 600), {150, 150}), QRectF(100, 100, 300, 350));
}

// The lookup is bounded: a pointer that stays in one 6-point cell asks once; at most 14
// elements are read; nothing is asked without a bus, without a process, or when the program
// was started with options.
TEST(AccessibleBoxSearch, AsksLittle)
{
    Search s;
    s.settled({120, 175});
    s.settled({123.5, 179.9});
    EXPECT_EQ(s.elements->lookups(), 1);
    s.settled({126, 175});
    EXPECT_EQ(s.elements->lookups(), 2);
    settled(s.search, kPid + 1, kWindow, {126, 175}); // another application under the same cell
    EXPECT_EQ(s.elements->lookups(), 3);

    // A chain of 20 tiny elements under a large one: the large one is the 21st, never reached.
    QList<Node> chain{{QStringLiteral("/0"), QRect(100, 100, 500, 500), AccessibleRole::other, {}}};
    for (int i = 1; i <= 20; ++i) {
        chain.append({QStringLiteral("/%1").arg(i), QRect(300 - i, 300 - i, 2 * i, 2 * i), AccessibleRole::other,
                      QStringLiteral("/%1").arg(i - 1)});
    }
    Search deep;
    deep.elements->setTree(kPid, chain);
    EXPECT_EQ(deep.settled({300, 300}), std::nullopt);
    EXPECT_LE(deep.elements->calls(), 1 + 14 + 13); // the lookup, 14 extents, 13 parents

    Search closed;
    closed.elements->setAvailable(false);
    EXPECT_EQ(closed.search.find(kPid, kWindow, {120, 175}), std::nullopt);
    EXPECT_EQ(closed.search.find(0, kWindow, {120, 175}), std::nullopt);
    EXPECT_EQ(closed.elements->calls(), 0);
    Search options;
    AccessibleBoxSearch withOptions(options.elements, QPoint(0, 0), 1.0, true);
    EXPECT_EQ(withOptions.find(kPid, kWindow, {120, 175}), std::nullopt);
    EXPECT_FALSE(withOptions.asking());
    EXPECT_EQ(options.elements->calls(), 0);
}

// An application slow to answer holds nothing up: find answers at once and the event loop goes
// on while the walk waits. Only the pointer's latest cell is walked next; an answer for a cell
// the pointer has left is dropped, also when it went back to the cell already known.
TEST(AccessibleBoxSearch, ASlowApplicationBlocksNothingAndTheLatestCellWins)
{
    const QRectF sidebar(100, 130, 200, 570), content(300, 130, 600, 570);
    Search s;
    s.elements->hold();
    EXPECT_EQ(s.search.find(kPid, kWindow, {120, 175}), std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return s.elements->waiting() == 1; }));
    bool ticked = false;
    QTimer::singleShot(0, [&] { ticked = true; });
    EXPECT_TRUE(waitUntil([&] { return ticked; }));
    EXPECT_EQ(s.search.find(kPid, kWindow, {500, 600}), std::nullopt);
    EXPECT_EQ(s.search.find(kPid, kWindow, {400, 400}), std::nullopt); // the latest
    s.elements->letGo();
    ASSERT_TRUE(waitUntil([&] { return s.answers == 1; }));
    EXPECT_FALSE(s.search.asking());
    EXPECT_EQ(s.elements->lookups(), 2) << "the first cell and the latest, not the one between";
    EXPECT_EQ(s.search.find(kPid, kWindow, {400, 400}), content);
    EXPECT_EQ(s.settled({120, 175}), sidebar) << "the first cell's answer was dropped: asked again";
    EXPECT_EQ(s.elements->lookups(), 3);
    EXPECT_EQ(s.answers, 2);

    s.elements->hold();
    EXPECT_EQ(s.search.find(kPid, kWindow, {500, 600}), std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return s.elements->waiting() == 1; }));
    EXPECT_EQ(s.search.find(kPid, kWindow, {121, 176}), sidebar); // back in the known cell
    s.elements->letGo();
    ASSERT_TRUE(waitUntil([&] { return !s.search.asking(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(s.answers, 2);
    EXPECT_EQ(s.search.find(kPid, kWindow, {120, 175}), sidebar);
}

// A search dropped while its walk waits (the overlay closed) hears nothing of the answer.
TEST(AccessibleBoxSearch, GoesWhileItsWalkWaits)
{
    auto elements = std::make_shared<platform::FakeAccessibleElements>();
    elements->setTree(kPid, editorTree());
    elements->hold();
    auto search = std::make_unique<AccessibleBoxSearch>(elements, QPoint(0, 0), 1.0, false);
    search->find(kPid, kWindow, {120, 175});
    ASSERT_TRUE(waitUntil([&] { return elements->waiting() == 1; }));
    search.reset();
    elements->letGo();
    EXPECT_TRUE(waitUntil([&] { return elements->waiting() == 0 && elements->calls() > 1; }));
    QCoreApplication::processEvents();
}
