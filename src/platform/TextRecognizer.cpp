/*
 * Joins character boxes over a text range, and provides two pools made on first use and a scoped
 * loan of a global pool thread's place.
 */
#include "platform/TextRecognizer.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>

namespace vq::platform {

std::optional<QRectF> RecognizedTextLine::boxForRange(qsizetype start, qsizetype end) const
{
    std::optional<QRectF> united;
    // Bounds are clamped: with 4 boxes, 2 to 9 joins boxes 2 and 3; a reversed range gives none.
    for (qsizetype i = std::max<qsizetype>(start, 0); i < std::min(end, characterBoxes.size()); ++i) {
        if (const auto& box = characterBoxes[i]) {
            united = united ? united->united(*box) : *box;
        }
    }
    return united;
}

namespace {
QThreadPool* machineSizedPool()
{
    auto* pool = new QThreadPool;
    pool->setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
    pool->setExpiryTimeout(30'000);
    return pool;
}
} // namespace

QThreadPool& recognitionBandPool()
{
    // Never deleted, so no pool destructor waits for running work at exit.
    static QThreadPool* pool = machineSizedPool();
    return *pool;
}

QThreadPool& recognitionBlockPool()
{
    static QThreadPool* pool = machineSizedPool();
    return *pool;
}

GlobalPoolLoan::GlobalPoolLoan() : m_lent(QThreadPool::globalInstance()->contains(QThread::currentThread()))
{
    if (m_lent) {
        QThreadPool::globalInstance()->releaseThread();
    }
}

GlobalPoolLoan::~GlobalPoolLoan()
{
    if (m_lent) {
        // Does not block, even when this takes the pool over its maximum.
        QThreadPool::globalInstance()->reserveThread();
    }
}

} // namespace vq::platform
