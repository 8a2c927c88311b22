/*
 * Checks the rules by which a RecordingRun answers requests, without a recorder or any capture.
 * enter() puts the run in a phase, request() returns the effect and the target phase, and a
 * request that has to wait is kept as pending until takePending() hands it out. The table covers
 * single phases, and the second test follows a held request across phase changes.
 */
#include "recording/RecordingRun.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace vq;
using namespace vq::recording;
using P = RecordingPhase;
using R = RecordingRequest;
using E = RecordingEffect;

namespace {

// One row: the requests are asked in order without a phase change between them, and effect and to
// describe the answer to the last one. An empty held means that nothing may be left waiting.
struct Case {
    const char* name;
    P phase;
    std::vector<R> requests; // asked in this order, all in the same phase
    E effect; // of the last request
    P to;
    std::optional<R> held; // what waits for the step under way afterwards
};

// Two requests in a row show what happens to one already held. While starting, pause then stop
// leaves stop held, and stop then pause leaves stop held too, so a stop wins in either order.
const Case kCases[] = {
    {"begin sets up", P::ready, {R::begin}, E::prepare, P::starting, {}},
    {"the set-up takes no stop", P::ready, {R::stop}, E::ignore, P::ready, {}},
    {"the set-up takes no pause", P::ready, {R::pause}, E::ignore, P::ready, {}},
    {"a stop while starting waits", P::starting, {R::stop}, E::hold, P::starting, R::stop},
    {"a pause while starting waits", P::starting, {R::pause}, E::hold, P::starting, R::pause},
    {"a stop after a pause wins", P::starting, {R::pause, R::stop}, E::hold, P::starting, R::stop},
    {"a pause after a stop is dropped", P::starting, {R::stop, R::pause}, E::hold, P::starting, R::stop},
    {"no second begin", P::starting, {R::begin}, E::ignore, P::starting, {}},
    {"stop while recording", P::recording, {R::stop}, E::stopCapture, P::saving, {}},
    {"pause while recording", P::recording, {R::pause}, E::pauseCapture, P::pausing, {}},
    {"no resume while recording", P::recording, {R::resume}, E::ignore, P::recording, {}},
    {"a stop while pausing waits for the close", P::pausing, {R::stop}, E::hold, P::pausing, R::stop},
    {"a second pause changes nothing", P::pausing, {R::pause}, E::ignore, P::pausing, {}},
    {"a stop while pausing survives a pause", P::pausing, {R::stop, R::pause}, E::ignore, P::pausing, R::stop},
    {"stop while paused saves at once", P::paused, {R::stop}, E::saveAtOnce, P::saving, {}},
    {"resume while paused", P::paused, {R::resume}, E::startNext, P::resuming, {}},
    {"no pause while paused", P::paused, {R::pause}, E::ignore, P::paused, {}},
    {"a stop while resuming waits", P::resuming, {R::stop}, E::hold, P::resuming, R::stop},
    {"a second resume changes nothing", P::resuming, {R::pause, R::resume}, E::ignore, P::resuming, R::pause},
    {"saving takes nothing", P::saving, {R::stop}, E::ignore, P::saving, {}},
    {"saving takes no pause", P::saving, {R::pause}, E::ignore, P::saving, {}},
    {"a finished session takes nothing", P::finished, {R::begin}, E::ignore, P::finished, {}},
    {"a finished session takes no stop", P::finished, {R::stop}, E::ignore, P::finished, {}},
};

} // namespace

TEST(RecordingRunTest, EachRequestByPhase)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        RecordingRun run;
        // The phase is entered directly, without the steps that normally lead to it, so the rows
        // do not depend on one another.
        run.enter(c.phase);
        RecordingTransition row{};
        for (R request : c.requests) {
            row = run.request(request);
        }
        EXPECT_EQ(row.effect, c.effect);
        EXPECT_EQ(row.to, c.to);
        EXPECT_EQ(run.pending(), c.held);
        // request() names the target phase but does not move there. Begin in ready answers
        // starting, yet phase() stays ready until enter() is called.
        EXPECT_EQ(run.phase(), c.phase) << "the phase is the recorder's to enter";
    }
}

// A request held while one segment started must not act on a later one.
TEST(RecordingRunTest, AHeldRequestIsTakenOnceAndDroppedByOneActedOn)
{
    RecordingRun run;
    run.enter(P::starting);
    run.request(R::pause);
    // Entering a phase keeps what is held; it has to survive until the recorder asks for it.
    run.enter(P::recording);
    EXPECT_EQ(run.takePending(), R::pause);
    EXPECT_EQ(run.takePending(), std::nullopt);

    // Here the held stop is not taken on entering recording, so it is still pending when the pause
    // arrives.
    run.enter(P::resuming);
    run.request(R::stop);
    run.enter(P::recording);
    run.request(R::pause); // acted on: the stop held before is gone
    EXPECT_EQ(run.pending(), std::nullopt);

    run.enter(P::paused);
    run.request(R::stop);
    EXPECT_EQ(run.pending(), std::nullopt) << "a stop acted on is not held as well";
}
