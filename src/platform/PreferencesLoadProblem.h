#pragma once

#include <QString>

#include <optional>

namespace vq::platform {

class Preferences;

// What went wrong with the stored preferences when they were read at start, so the user can be
// told once: the file could not be read and was moved aside; it was written by a newer version
// and is left alone; or it could not be read and not be moved either, and is left alone. In the
// last two cases changes stay in memory for this run.
struct PreferencesLoadProblem {
    enum class Kind { setAside, newerVersion, leftUnreadable };
    Kind kind = Kind::setAside;
    QString path; // the preferences file
    QString setAsidePath; // where it went (setAside only)
};

// The problem the preferences met reading their file, if any; none for preferences that keep no
// file (the fake, or those held in memory).
std::optional<PreferencesLoadProblem> preferencesLoadProblem(const Preferences& preferences);

} // namespace vq::platform
