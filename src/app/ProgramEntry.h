#pragma once

namespace vq::app {

// The program: one instance per user and display in the tray. A second start hands its files
// (or, without any, a reopen) to the running instance and exits with its answer: 0 when it was
// handled, 1 when it failed (the reason on stderr), 2 for an unknown option.
int runProgram(int argc, char** argv);

} // namespace vq::app
