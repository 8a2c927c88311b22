#include "foundation/OffMain.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>

namespace {

// Work that is over before its result is asked for is the case QFuture::then(context, f) runs at
// once, inside the call: the caller would see its result before it had finished starting it.
TEST(OffMain, AResultThatIsAlreadyThereArrivesOnlyThroughTheEventLoop)
{
    QObject receiver;
    std::optional<int> heard;
    vq::foundation::deliverLater(QtFuture::makeReadyFuture(7), &receiver, [&](int value) { heard = value; });
    EXPECT_FALSE(heard);
    QCoreApplication::processEvents();
    EXPECT_EQ(heard, 7);
}

TEST(OffMain, ResultsReachTheReceiverOnItsThreadAndNothingOnceItIsGone)
{
    for (const bool receiverGoes : {false, true}) {
        auto receiver = std::make_unique<QObject>();
        std::optional<Qt::HANDLE> heardOn;
        vq::foundation::runOffMain(
            receiver.get(), [] { return QThread::currentThreadId(); },
            [&](Qt::HANDLE) { heardOn = QThread::currentThreadId(); });
        QThreadPool::globalInstance()->waitForDone();
        if (receiverGoes) {
            receiver.reset();
        }
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        if (receiverGoes) {
            EXPECT_FALSE(heardOn);
        } else {
            EXPECT_EQ(heardOn, QThread::currentThreadId());
        }
    }
}

// A work that threw has no result to hand on: nothing is called, and nothing is thrown in the
// event loop.
TEST(OffMain, WorkThatThrewHandsNothingOn)
{
    QObject receiver;
    bool heard = false;
    vq::foundation::runOffMain(
        &receiver, []() -> int { throw std::runtime_error("unreadable"); }, [&](int) { heard = true; });
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_FALSE(heard);
}

} // namespace
