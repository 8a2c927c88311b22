/*
 * Keeps the hot-key backend, the stored preference and the list of unavailable actions in step
 * with one set of bindings. Each registration first empties the backend, so a refused change is
 * undone by registering the old set again. resume() does nothing until start() or a successful
 * apply() has run. Apart from that, a guard polls a clock after holdCapturedKey() until the key is
 * up or the time is over. Listeners learn of changes through stateChanged() and read the state
 * back through the getters.
 */
#include "app/shortcuts/ShortcutManager.h"

#include "app/AppLog.h"
#include "app/shortcuts/ShortcutActions.h"
#include "app/shortcuts/ShortcutStorage.h"
#include "app/shortcuts/ShortcutValidation.h"
#include "foundation/Localized.h"
#include "platform/HotKeys.h"
#include "platform/Preferences.h"
#include "platform/Services.h"

#include <algorithm>

namespace vq::app {

namespace {
constexpr double kGuardSeconds = 4.0;
constexpr double kGuardPollSeconds = 0.04;
} // namespace

ShortcutManager::ShortcutManager(platform::Preferences& preferences, platform::HotKeys& backend, QObject* parent)
    : QObject(parent), m_preferences(preferences), m_backend(backend), m_bindings(loadShortcutBindings(preferences))
{
    connect(&m_backend, &platform::HotKeys::registrationLost, this, &ShortcutManager::markLost);
}

void ShortcutManager::markLost(quint32 id)
{
    // An id that belongs to no action, or an action already listed, changes nothing and sends no
    // signal.
    const auto action = actionForHotKeyId(id);
    if (!action || m_unavailable.contains(*action)) {
        return;
    }
    qCWarning(lcApp) << "global shortcut of action" << shortcutIndex(*action)
                     << "stopped working: the system refused it after a keyboard change";
    m_unavailable.append(*action);
    // Losses come in any order, while registerAll() yields action order; sorting keeps the list
    // the same in both cases.
    std::sort(m_unavailable.begin(), m_unavailable.end());
    Q_EMIT stateChanged();
}

ShortcutManager::~ShortcutManager()
{
    // The timer's callback holds this object's pointer, so the task has to be cancelled before the
    // object goes.
    stopGuardTimer();
}

QList<ShortcutAction> ShortcutManager::registerAll(const ShortcutBindings& bindings)
{
    // Emptying the backend first keeps leftovers of the former set from colliding with the new
    // one. A refusal does not stop the loop, and empty entries are not counted as failures.
    m_backend.unregisterAll();
    QList<ShortcutAction> failed;
    for (int i = 0; i < bindings.size(); ++i) {
        const auto action = shortcutActionAt(i);
        const auto& b = bindings[i];
        if (action && b && !m_backend.registerHotKey(hotKeyId(*action), b->keyCode, b->modifiers)) {
            failed.append(*action);
        }
    }
    return failed;
}

QString ShortcutManager::unavailableNote() const
{
    return m_unavailable.isEmpty() ? QString()
                                   : foundation::localized(QStringLiteral("部分快捷键被占用，点击菜单右侧快捷键调整"));
}

void ShortcutManager::start()
{
    m_paused = false;
    m_started = true;
    m_unavailable = registerAll(m_bindings);
    if (!m_unavailable.isEmpty()) {
        QList<int> indices;
        for (ShortcutAction action : std::as_const(m_unavailable)) {
            indices.append(shortcutIndex(action));
        }
        qCWarning(lcApp) << "global shortcuts held by other programs (action indices):" << indices;
    }
    Q_EMIT stateChanged();
}

void ShortcutManager::pause()
{
    // m_unavailable keeps the result of the last registration, although nothing is registered
    // during the pause.
    m_backend.unregisterAll();
    m_paused = true;
    Q_EMIT stateChanged();
}

void ShortcutManager::resume()
{
    // A pause made before start() is not lifted here.
    if (!m_started || !m_paused) {
        return;
    }
    m_paused = false;
    m_unavailable = registerAll(m_bindings);
    Q_EMIT stateChanged();
}

QString ShortcutManager::apply(const ShortcutBindings& bindings)
{
    // An invalid set is turned away before the backend is touched. This also guarantees the full
    // length that bindings[i] relies on below.
    if (QString problem = shortcutSetValidationMessage(bindings); !problem.isEmpty()) {
        return problem;
    }
    const QByteArray data = encodeShortcutBindings(bindings);
    const bool wasPaused = m_paused;
    const QList<ShortcutAction> failed = registerAll(bindings);
    QStringList newlyFailing;
    for (ShortcutAction action : failed) {
        const int i = shortcutIndex(action);
        // Only a changed binding can block the save. If action 2 was already refused and stays as
        // it was while action 5 gets a new key that registers, the set is stored and action 2
        // remains unavailable.
        if (bindings[i] != m_bindings.value(i)) {
            newlyFailing.append(shortcutActionTitles()[i]);
        }
    }
    if (!newlyFailing.isEmpty()) {
        qCWarning(lcApp) << "new shortcuts not registered, the previous set is kept:" << newlyFailing;
        // The old set is registered again even during a pause, because that shows which of its
        // combinations are available now; the paused backend is then emptied once more.
        m_unavailable = registerAll(m_bindings);
        m_paused = wasPaused;
        if (wasPaused) {
            m_backend.unregisterAll();
        }
        Q_EMIT stateChanged();
        const QString kept = m_unavailable.isEmpty()
            ? foundation::localized(QStringLiteral("原快捷键设置已保留。"))
            : foundation::localized(QStringLiteral("原设置已保留，但部分快捷键目前也不可用，请调整后再保存。"));
        return foundation::localized(QStringLiteral("{0}的快捷键无法注册，可能被系统或其他应用占用。\n"),
                                     {newlyFailing.join(QChar(0x3001))})
            + kept;
    }
    // From here on the set is accepted. Only now is it stored, and the call also ends a pause and
    // counts as a start.
    m_bindings = bindings;
    m_unavailable = failed;
    m_paused = false;
    m_started = true;
    m_preferences.setValue(kShortcutsPreferenceKey, data);
    Q_EMIT stateChanged();
    return {};
}

void ShortcutManager::resetToDefaults()
{
    m_preferences.remove(kShortcutsPreferenceKey);
    m_bindings = defaultShortcutBindings();
    // Before the start there are no registrations to renew, so the list of failures is simply
    // emptied.
    if (m_started) {
        m_paused = false;
        m_unavailable = registerAll(m_bindings);
    } else {
        m_unavailable.clear();
    }
    Q_EMIT stateChanged();
}

void ShortcutManager::holdCapturedKey(quint16 keyCode)
{
    // A new hold replaces a running one. With an uptime of 100 the deadline is 104, and the key is
    // looked at every 0.04 seconds until then.
    stopGuardTimer();
    m_guardClock = platform::sharedService<platform::Clock>();
    m_capturedKey = keyCode;
    m_capturedKeyDeadline = m_guardClock->uptime() + kGuardSeconds;
    m_releaseTimer = m_guardClock->every(kGuardPollSeconds, [this] { checkCapturedKey(); });
    Q_EMIT stateChanged();
}

void ShortcutManager::checkCapturedKey()
{
    if (!m_capturedKey || !m_guardClock) {
        stopGuardTimer();
        return;
    }
    if (m_guardClock->uptime() >= m_capturedKeyDeadline || !m_backend.isKeyDown(*m_capturedKey)) {
        releaseCapturedKey(*m_capturedKey);
    }
}

void ShortcutManager::releaseCapturedKey(quint16 keyCode)
{
    // The release of a different key is ignored, as is a call when no key is held, since an empty
    // optional equals no key code.
    if (m_capturedKey != keyCode) {
        return;
    }
    m_capturedKey.reset();
    m_capturedKeyDeadline = 0;
    stopGuardTimer();
    Q_EMIT stateChanged();
}

void ShortcutManager::stopGuardTimer()
{
    // Zero means that no task runs, so the callers need not ask first. When the guard ends by
    // polling, this cancels the task from within its own callback.
    if (m_releaseTimer != 0 && m_guardClock) {
        m_guardClock->cancel(m_releaseTimer);
    }
    m_releaseTimer = 0;
    m_guardClock.reset();
}

} // namespace vq::app
