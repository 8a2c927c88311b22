#pragma once

#include <QFuture>
#include <QMetaObject>
#include <QObject>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>
#include <utility>

namespace vq {

// Hands a future's result to done on the receiver's thread, later, through the receiver's event
// loop, and never once the receiver is gone. QFuture::then(context, f) alone calls f at once,
// inside then(), when the work happens to be over already: the caller would then see its own
// result before it finished starting the work (and set its "busy" state after it).
template <class Result, class Done>
void deliverLater(QFuture<Result> future, QObject* receiver, Done done)
{
    // Only touched on the receiver's thread: then() runs there, and so does the continuation.
    auto attaching = std::make_shared<bool>(true);
    future.then(receiver, [receiver, attaching, done = std::move(done)](Result result) mutable {
        if (*attaching) {
            QMetaObject::invokeMethod(
                receiver, [done = std::move(done), result = std::move(result)]() mutable { done(std::move(result)); },
                Qt::QueuedConnection);
            return;
        }
        done(std::move(result));
    });
    *attaching = false;
}

// Runs work on the global pool and hands its result to done as deliverLater does.
template <class Work, class Done>
void runOffMain(QObject* receiver, Work work, Done done)
{
    deliverLater(QtConcurrent::run(QThreadPool::globalInstance(), std::move(work)), receiver, std::move(done));
}

} // namespace vq
