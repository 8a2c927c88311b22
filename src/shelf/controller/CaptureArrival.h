#pragma once

#include "shelf/controller/CaptureArrivalOutcome.h"

#include <QByteArray>
#include <QImage>
#include <QObject>

#include <functional>
#include <map>
#include <optional>

namespace vq::shelf {
class FilmStore;

class FilmShelfController;

// A capture's arrival on the shelf: its file written and its thumbnail made away from the main
// thread, adopted by the store in the order the captures came, and confirmed once its record is
// on disk (a power cut must not take back a capture already confirmed): the new card, and
// unless quiet the reveal, the word about a full shelf and the card's arrival swing. Main thread.
class CaptureArrival : public QObject {
    Q_OBJECT
public:
    // Runs the file write and the thumbnail away from the main thread.
    using Runner = std::function<void(std::function<void()>)>;
    using Done = std::function<void(const CaptureArrivalOutcome&)>;

    CaptureArrival(FilmStore& store, FilmShelfController& shelf, QObject* parent = nullptr);
    ~CaptureArrival() override;

    // png: the picture's PNG when it is encoded already (else it is encoded off the main thread).
    // done hears the outcome on the main thread, always later, never once the shelf is gone.
    void acceptCapture(const QImage& image, const std::optional<QByteArray>& png, bool quiet, Done done);
    void setRunner(Runner runner) { m_runner = std::move(runner); }

private:
    struct Written;
    void adopt(bool quiet, const Done& done, const Written& written);
    void announce(const CaptureArrivalOutcome& outcome, const QImage& thumbnail, bool quiet, const Done& done);

    FilmStore& m_store;
    FilmShelfController& m_shelf;
    Runner m_runner;
    quint64 m_nextArrival = 0;
    quint64 m_nextToAdopt = 0;
    std::map<quint64, std::function<void()>> m_written; // waiting for an earlier arrival
};

} // namespace vq::shelf
