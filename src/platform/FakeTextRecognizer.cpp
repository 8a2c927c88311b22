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

QList<RecognizedTextLine> FakeTextRecognizer::recognize(const QImage& image, const QStringList& languages,
                                                        const std::function<bool()>& shouldCancel)
{
    Answer answer;
    {
        QMutexLocker lock(&m_mutex);
        ++m_calls;
        m_languages = languages;
        m_sizes.append(image.size());
        if (m_fail) {
            throw PlatformError(kTextRecognitionErrorDomain, kTextRecognitionFailedCode, QStringLiteral("recognition failed"));
        }
        answer = m_answer;
    }
    if (shouldCancel && shouldCancel()) {
        throw PlatformError(kTextRecognitionErrorDomain, kTextRecognitionCancelledCode, QStringLiteral("cancelled"));
    }
    return answer ? answer(image) : QList<RecognizedTextLine>{};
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
