/*
 * Decides what a request means in each phase of a recording session, by looking the pair up in one
 * table. The caller gets the row, carries out its effect and enters the new phase itself. A
 * request made while a segment starts or closes is held, and takePending() hands it out once that
 * step is done.
 */
#include "recording/RecordingRun.h"

#include <algorithm>
#include <array>
#include <utility>

namespace vq::recording {

namespace {

using P = RecordingPhase;
using R = RecordingRequest;
using E = RecordingEffect;

// ready is left only by begin; saving and finished take no request.
constexpr std::array kTransitions{
    RecordingTransition{P::ready, R::begin, E::prepare, P::starting},
    RecordingTransition{P::starting, R::stop, E::hold, P::starting},
    RecordingTransition{P::starting, R::pause, E::hold, P::starting},
    RecordingTransition{P::recording, R::stop, E::stopCapture, P::saving},
    RecordingTransition{P::recording, R::pause, E::pauseCapture, P::pausing},
    RecordingTransition{P::pausing, R::stop, E::hold, P::pausing},
    RecordingTransition{P::paused, R::stop, E::saveAtOnce, P::saving},
    RecordingTransition{P::paused, R::resume, E::startNext, P::resuming},
    RecordingTransition{P::resuming, R::stop, E::hold, P::resuming},
    RecordingTransition{P::resuming, R::pause, E::hold, P::resuming},
};

} // namespace

std::span<const RecordingTransition> RecordingRun::transitions()
{
    return kTransitions;
}

RecordingTransition RecordingRun::transition(RecordingPhase from, RecordingRequest request)
{
    const auto* row = std::find_if(kTransitions.begin(), kTransitions.end(), [&](const RecordingTransition& t) {
        return t.from == from && t.request == request;
    });
    return row != kTransitions.end() ? *row : RecordingTransition{from, request, E::ignore, from};
}

bool RecordingRun::enter(RecordingPhase phase)
{
    if (m_phase == phase) {
        return false;
    }
    m_phase = phase;
    return true;
}

RecordingTransition RecordingRun::request(RecordingRequest request)
{
    const RecordingTransition row = transition(m_phase, request);
    switch (row.effect) {
    case E::ignore:
        break;
    // Only stop and pause have hold rows, so the slot never contains begin or resume.
    case E::hold:
        // A stop asked for while a pause waits wins; a later pause does not undo a stop.
        if (m_pending != R::stop) {
            m_pending = request;
        }
        break;
    default:
        // The request acted on replaces the held one, which would otherwise run later, in a phase
        // it was not meant for.
        m_pending.reset();
        break;
    }
    return row;
}

std::optional<RecordingRequest> RecordingRun::takePending()
{
    // The exchange empties the slot, so a held request runs once.
    return std::exchange(m_pending, std::nullopt);
}

} // namespace vq::recording
