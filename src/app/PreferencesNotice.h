#pragma once

namespace vq::platform {
class Preferences;
} // namespace vq::platform

namespace vq::app {

// Tells the user, with the shell's error alert, when the stored preferences could not be used at
// start: where an unreadable file was moved, or that a file was left alone (a newer version's,
// or one that could not be moved) and changes last only for this run. Nothing when all was well.
void tellPreferencesProblem(const platform::Preferences& preferences);

} // namespace vq::app
