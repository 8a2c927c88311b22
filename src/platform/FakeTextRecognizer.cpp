/*
 * Answers recognition calls with functions supplied by the test, either as one list or in parts
 * handed over in turn. Both entry points share one path that records the call, fails if told to,
 * and then asks for the answer. A mutex guards the settings and counters, and a wait condition
 * lets a test hold a call between parts while it acts from another thread.
 */
#include "platform/FakeTextRecognizer.h"

#include "platform/PlatformError.h"

namespace vq::platform {

void FakeTextRecognizer::setAnswer(Answer answer)
{
    QMutexLocker lock(&m_mutex);
    m_answer = std::move(answer);
}

void FakeTextRecognizer::setFailure(bool fail)
{
    QMutexLocker lock(&m_mutex);
    m_fail = fail;
}

void FakeTextRecognizer::setAnswerInParts(PartsAnswer answer)
{
    QMutexLocker lock(&m_mutex);
    m_parts = std::move(answer);
}

void FakeTextRecognizer::holdAfterFirstPart()
{
    QMutexLocker lock(&m_mutex);
    m_held = true;
}

void FakeTextRecognizer::letGo()
{
    {
        QMutexLocker lock(&m_mutex);
        // Cleared under the mutex so that a call about to wait cannot miss the wake-up.
        m_held = false;
    }
    m_let.wakeAll();
}

int FakeTextRecognizer::partsHanded() const
{
    QMutexLocker lock(&m_mutex);
    return m_handed;
}

namespace {
PlatformError cancelledError()
{
    return PlatformError(kTextRecognitionErrorDomain, kTextRecognitionCancelledCode, QStringLiteral("cancelled"));
}
} // namespace

QList<RecognizedTextLine> FakeTextRecognizer::recognize(const QImage& image, const QStringList& languages,
                                                        const std::function<bool()>& shouldCancel)
{
    return recognizeInParts(image, languages, shouldCancel, {});
}

QList<RecognizedTextLine> FakeTextRecognizer::recognizeInParts(const QImage& image, const QStringList& languages,
                                                               const std::function<bool()>& shouldCancel,
                                                               const LinesRead& linesRead)
{
    Answer answer;
    PartsAnswer parts;
    {
        QMutexLocker lock(&m_mutex);
        // The call, its languages and its image size are recorded first, so failed and cancelled
        // calls count as well.
        ++m_calls;
        m_languages = languages;
        m_sizes.append(image.size());
        if (m_fail) {
            throw PlatformError(kTextRecognitionErrorDomain, kTextRecognitionFailedCode,
                                QStringLiteral("recognition failed"));
        }
        // Both functions are copied so they can run without the mutex; a test function may then
        // call back into this object.
        answer = m_answer;
        parts = m_parts;
    }
    if (shouldCancel && shouldCancel()) {
        throw cancelledError();
    }
    if (!parts) {
        QList<RecognizedTextLine> lines = answer ? answer(image) : QList<RecognizedTextLine>{};
        // A whole answer is reported as a single part, but does not add to the count of parts
        // handed over. An empty one is not reported.
        if (linesRead && !lines.isEmpty()) {
            linesRead(lines);
        }
        return lines;
    }
    QList<RecognizedTextLine> all;
    const QList<QList<RecognizedTextLine>> answered = parts(image);
    for (qsizetype i = 0; i < answered.size(); ++i) {
        // With two parts and a hold, the first is reported at i = 0 and the call blocks at i = 1,
        // even if the first was empty.
        if (i > 0) {
            QMutexLocker lock(&m_mutex);
            // The loop guards against spurious wake-ups. wait() releases the mutex while sleeping,
            // which is what lets letGo() get in.
            while (m_held) {
                m_let.wait(&m_mutex);
            }
        }
        // Asked again after each wait, so a cancellation made during a hold stops the next part.
        // The wait itself does not poll it, so letGo() is still needed.
        if (shouldCancel && shouldCancel()) {
            throw cancelledError();
        }
        if (linesRead && !answered[i].isEmpty()) {
            linesRead(answered[i]);
            QMutexLocker lock(&m_mutex);
            // Counted after the callback returns, so a test that sees the number rise knows that
            // part has been fully processed.
            ++m_handed;
        }
        all += answered[i];
    }
    return all;
}

void FakeTextRecognizer::prepare(const QStringList& languages)
{
    QMutexLocker lock(&m_mutex);
    m_prepared.append(languages);
}

QList<QStringList> FakeTextRecognizer::prepared() const
{
    QMutexLocker lock(&m_mutex);
    return m_prepared;
}

void FakeTextRecognizer::releaseResources()
{
    QMutexLocker lock(&m_mutex);
    ++m_releases;
}

int FakeTextRecognizer::releases() const
{
    QMutexLocker lock(&m_mutex);
    return m_releases;
}

int FakeTextRecognizer::calls() const
{
    QMutexLocker lock(&m_mutex);
    return m_calls;
}

QStringList FakeTextRecognizer::lastLanguages() const
{
    QMutexLocker lock(&m_mutex);
    return m_languages;
}

QList<QSize> FakeTextRecognizer::imageSizes() const
{
    QMutexLocker lock(&m_mutex);
    return m_sizes;
}

} // namespace vq::platform
