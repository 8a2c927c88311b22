#pragma once

#include "app/shortcuts/ShortcutActions.h"
#include "app/shortcuts/ShortcutBinding.h"

#include "platform/Clock.h"

#include <QObject>

#include <memory>
#include <optional>

namespace vq::platform {
class HotKeys;
class Preferences;
} // namespace vq::platform

namespace vq::app {

// The single owner of the nine global shortcuts: loads and stores them, registers them with
// the hot-key backend, rolls back a set that cannot be registered, pauses while a combination
// is being recorded, and ignores hot keys while a just-saved combination is still held down.
// Main thread only.
class ShortcutManager : public QObject {
    Q_OBJECT
public:
    // Loads the bindings; registers nothing yet. The program passes the installed services:
    // platform::service<Preferences>() and platform::service<HotKeys>().
    ShortcutManager(platform::Preferences& preferences, platform::HotKeys& backend, QObject* parent = nullptr);
    ~ShortcutManager() override;

    const ShortcutBindings& bindings() const { return m_bindings; }
    // Actions whose registration failed at the last full registration (or was lost since), in
    // action order.
    const QList<ShortcutAction>& unavailable() const { return m_unavailable; }
    // The note for the status item's tooltip while some combination is held elsewhere; empty
    // when every binding is registered.
    QString unavailableNote() const;
    bool isPaused() const { return m_paused; }
    bool isStarted() const { return m_started; }
    std::optional<quint16> capturedKey() const { return m_capturedKey; }
    // Hot keys are not acted on now: paused for recording, or a saved combination still held.
    bool ignoresHotKeys() const { return m_paused || m_capturedKey.has_value(); }
    platform::HotKeys& backend() const { return m_backend; }

    // Registers the current bindings; the failures become unavailable.
    void start();
    // Unregisters every hot key (while a combination is recorded).
    void pause();
    // Registers the current bindings again, when started and paused.
    void resume();
    // Validates, registers and stores a new set. Empty on success, else the message for the
    // user; a set that cannot be registered leaves everything as it was.
    QString apply(const ShortcutBindings& bindings);
    // Forgets the stored set and returns to the defaults.
    void resetToDefaults();

    // The held-key guard: hot keys are ignored until the key is up or 4 seconds have passed.
    void holdCapturedKey(quint16 keyCode);
    void releaseCapturedKey(quint16 keyCode);

Q_SIGNALS:
    // Bindings, unavailable indices, the paused state or the guard changed.
    void stateChanged();

private:
    QList<ShortcutAction> registerAll(const ShortcutBindings& bindings);
    // A registered hot key was lost (refused again after a keyboard change): unavailable now.
    void markLost(quint32 id);
    void checkCapturedKey();
    void stopGuardTimer();

    platform::Preferences& m_preferences;
    platform::HotKeys& m_backend;
    ShortcutBindings m_bindings;
    QList<ShortcutAction> m_unavailable;
    bool m_paused = false;
    bool m_started = false;
    std::optional<quint16> m_capturedKey;
    double m_capturedKeyDeadline = 0;
    // The guard polls and is cancelled on the clock it started on, even if the service changes.
    std::shared_ptr<platform::Clock> m_guardClock;
    platform::Clock::TaskId m_releaseTimer = 0;
};

} // namespace vq::app
