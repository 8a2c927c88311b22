/*
 * Checks that a share choice made on another thread is reported later, from the receiving thread's
 * event loop, and not at all once the delegate is destroyed.
 */
#include "island/IslandShareDelegate.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

using vq::island::IslandShareDelegate;

TEST(IslandShareDelegate, ReportsOnTheMainThreadWhicheverThreadTheChoiceCameFrom)
{
    IslandShareDelegate delegate;
    int runs = 0;
    QThread* ranOn = nullptr;
    QObject::connect(&delegate, &IslandShareDelegate::choiceReported, [&] {
        ++runs;
        ranOn = QThread::currentThread();
    });
    std::thread picker([&] { delegate.choiceMade(); });
    picker.join();
    // The picker has finished, yet the report is still queued: it runs only when this thread
    // processes its events.
    EXPECT_EQ(runs, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(ranOn, QThread::currentThread());

    // A delegate dropped before its report arrives runs nothing.
    auto gone = std::make_unique<IslandShareDelegate>();
    QObject::connect(gone.get(), &IslandShareDelegate::choiceReported, [&] { ++runs; });
    gone->choiceMade();
    gone.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
}
