#pragma once

#include "platform/Preferences.h"
#include "platform/PreferencesLoadProblem.h"

namespace vq::platform {

// The user's preferences kept in a typed JSON file (see PreferenceCodec.h), by default
// $XDG_CONFIG_HOME/vorquell/preferences.json. Every change is written at once and atomically,
// so nothing is lost when the program ends. A file that cannot be read or understood is moved
// aside (never overwritten) and the defaults are used; when it cannot even be moved aside, the
// store runs in memory and leaves the file alone. A file written by a newer version is left
// alone too: it is that version's, and this one runs on defaults, in memory. Each case is
// reported through loadProblem, for the user to be told.
class FilePreferences final : public MemoryPreferences {
    Q_OBJECT
public:
    explicit FilePreferences(QString path);

    void setValue(const QString& key, const QVariant& value) override;
    void remove(const QString& key) override;

    const QString& path() const { return m_path; }
    // Where an unreadable file was moved, if that happened at load.
    const QString& setAsidePath() const { return m_setAsidePath; }
    // False when the file on disk must be left alone (a newer version's, or not movable aside).
    bool writable() const { return m_writable; }
    const std::optional<PreferencesLoadProblem>& loadProblem() const { return m_problem; }

    static QString defaultPath();

private:
    void load();
    void setAside(const QString& reason);
    bool save();

    QString m_path;
    QString m_setAsidePath;
    bool m_writable = true;
    std::optional<PreferencesLoadProblem> m_problem;
};

} // namespace vq::platform
