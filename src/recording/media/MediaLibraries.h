#pragma once

namespace vq::recording {

// The encoder's libraries are loaded on their first use (a cold disk takes a quarter of a second
// over them). A recording about to be set up loads them here, once, on a pool thread, while the
// person chooses; the recording that follows then starts without waiting for them. Any thread.
void loadMediaLibrariesInBackground();

} // namespace vq::recording
