#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

namespace vq::foundation {

// Hands a future's result to done on the receiver's thread, later, through the receiver's event
// loop (never inside this call, even when the work is already over), and never once the receiver
// is gone. A watcher the receiver owns carries it: QFuture::then(context, f) would instead call f
// at once when the work is over already, and reads its context from the pool's thread.
template <class Result, class Done>
void deliverLater(QFuture<Result> future, QObject* receiver, Done done)
{
    auto* watcher = new QFutureWatcher<Result>(receiver);
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, done = std::move(done)]() mutable {
        watcher->deleteLater();
        // Work that threw or was cancelled has nothing to hand on.
        if (watcher->future().resultCount() == 0) {
            return;
        }
        done(watcher->result());
    });
    watcher->setFuture(std::move(future));
}

// Runs work on the global pool and hands its result to done as deliverLater does.
template <class Work, class Done>
void runOffMain(QObject* receiver, Work work, Done done)
{
    deliverLater(QtConcurrent::run(QThreadPool::globalInstance(), std::move(work)), receiver, std::move(done));
}

} // namespace vq::foundation
