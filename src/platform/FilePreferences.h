#pragma once

#include "platform/Clock.h"
#include "platform/Preferences.h"
#include "platform/PreferencesLoadProblem.h"

#include <memory>

namespace vq::platform {

class PreferencesFileWriter;

// The user's preferences kept in a typed JSON file (see PreferenceCodec.h), by default
// $XDG_CONFIG_HOME/vorquell/preferences.json. Changes are gathered for a moment (a slider's drag
// makes dozens) and written in one go, atomically and off the main thread; flush() writes at once
// and waits, and runs when the application quits and when the store goes, so nothing is lost
// when the program ends. A file that cannot be read or understood is moved
// aside (never overwritten) and the defaults are used; when it cannot even be moved aside, the
// store runs in memory and leaves the file alone. A file written by a newer version is left
// alone too: it is that version's, and this one runs on defaults, in memory. Each case is
// reported through loadProblem, for the user to be told.
class FilePreferences final : public MemoryPreferences {
    Q_OBJECT
public:
    explicit FilePreferences(QString path);
    ~FilePreferences() override;

    void setValue(const QString& key, const QVariant& value) override;
    void remove(const QString& key) override;
    // Writes the changes not yet written and waits until they are on disk; false when they
    // could not be written (or the file is left alone).
    bool flush();

    const QString& path() const { return m_path; }
    // Where an unreadable file was moved, if that happened at load.
    const QString& setAsidePath() const { return m_setAsidePath; }
    // False when the file on disk must be left alone (a newer version's, or not movable aside).
    bool writable() const { return m_writable; }
    const std::optional<PreferencesLoadProblem>& loadProblem() const { return m_problem; }

    static QString defaultPath();
    // How long changes are gathered before they are written, in seconds.
    static constexpr double kWriteDelay = 0.5;

private:
    void load();
    void setAside(const QString& reason);
    void changedValues();
    void startWrite();

    QString m_path;
    QString m_setAsidePath;
    bool m_writable = true;
    std::optional<PreferencesLoadProblem> m_problem;
    std::shared_ptr<Clock> m_clock; // the one the pending write is scheduled on
    Clock::TaskId m_pendingWrite = 0;
    std::unique_ptr<PreferencesFileWriter> m_writer;
};

} // namespace vq::platform
