#pragma once

#include "platform/TextRecognizer.h"

#include <QMutex>
#include <QWaitCondition>

namespace vq::platform {

// Answers every call with lines given by the test, as a function of the image (for bands).
class FakeTextRecognizer final : public TextRecognizer {
public:
    using Answer = std::function<QList<RecognizedTextLine>(const QImage& image)>;

    void setAnswer(Answer answer);
    // Answers in parts, handed over one after another by recognizeInParts (the answer is them all).
    using PartsAnswer = std::function<QList<QList<RecognizedTextLine>>(const QImage& image)>;
    void setAnswerInParts(PartsAnswer answer);
    // While held, a call hands over its first part and waits, before the next, for letGo.
    void holdAfterFirstPart();
    void letGo();
    // Parts handed over so far, over all calls.
    int partsHanded() const;
    // Makes every call fail as the recogniser would.
    void setFailure(bool fail);

    QList<RecognizedTextLine> recognize(const QImage& image, const QStringList& languages,
                                        const std::function<bool()>& shouldCancel) override;
    QList<RecognizedTextLine> recognizeInParts(const QImage& image, const QStringList& languages,
                                               const std::function<bool()>& shouldCancel,
                                               const LinesRead& linesRead) override;
    void prepare(const QStringList& languages) override;
    void releaseResources() override;

    int calls() const;
    // The language lists prepare was asked for, in order.
    QList<QStringList> prepared() const;
    int releases() const;
    QStringList lastLanguages() const;
    QList<QSize> imageSizes() const;

private:
    mutable QMutex m_mutex;
    QWaitCondition m_let;
    Answer m_answer;
    PartsAnswer m_parts;
    bool m_held = false;
    int m_handed = 0;
    bool m_fail = false;
    int m_calls = 0;
    int m_releases = 0;
    QStringList m_languages;
    QList<QStringList> m_prepared;
    QList<QSize> m_sizes;
};

} // namespace vq::platform
