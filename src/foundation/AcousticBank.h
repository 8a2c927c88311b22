#pragma once

#include "foundation/FeedbackEvent.h"

#include <QByteArray>
#include <QHash>
#include <QList>

#include <vector>

namespace vq::foundation {

// The feedback sounds, synthesised (the program ships no sound files): per event one or two
// pulses of a decaying sine tone with a slight downward glide, a second partial and a burst of
// low-pass filtered noise, rendered as 16-bit mono PCM at 44.1 kHz in a WAV container.
class AcousticBank {
public:
    struct Pulse {
        double startMs;
        double frequency;
        double toneDecayMs;
        double level;
        double partialRatio;
        double partialLevel;
        double partialDecayMs;
        double noiseLevel;
        double noiseDecayMs;
        double noiseCutoff;
        double attackMs;
        double chirp;
    };
    struct Recipe {
        double lengthMs;
        quint8 noiseIndex;
        QList<Pulse> pulses;
    };

    static constexpr int sampleRate = 44'100;

    static const Recipe& recipe(FeedbackEvent event);
    // The summed pulses before fading, normalising and quantising (max(N, 64) samples).
    static std::vector<double> synthesize(const Recipe& recipe);
    // The finished WAV data. Deterministic: the noise is seeded per sound.
    static QByteArray render(const Recipe& recipe);

    // The event's WAV data, rendered on first use and kept until clear().
    QByteArray soundData(FeedbackEvent event);
    void clear() { m_cache.clear(); }
    qsizetype cachedCount() const { return m_cache.size(); }

private:
    QHash<FeedbackEvent, QByteArray> m_cache;
};

} // namespace vq::foundation
