/*
 * Carries a recording from the click on a field to the stored binding. begin() makes one button
 * active, pauses the hot keys and asks for the keyboard; handleKeyDown() then sends each press to
 * cancel(), to a refusal or to commit(). commit() offers the manager a complete candidate list and
 * ends the recording only when that list is accepted. m_active is the shared state: it is set
 * exactly while a recording runs, and at most one button holds it.
 */
#include "app/shortcuts/InlineShortcutEditor.h"

#include "app/shortcuts/InlineShortcutButton.h"
#include "app/shortcuts/InlineShortcutField.h"
#include "app/shortcuts/ShortcutActions.h"
#include "app/shortcuts/ShortcutManager.h"
#include "app/shortcuts/ShortcutResetButton.h"
#include "foundation/AppFeedback.h"
#include "foundation/Localized.h"
#include "platform/HotKeys.h"
#include "platform/KeyCodes.h"

#include <QKeyEvent>
#include <QSet>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace vq::app {

namespace {
// Both are compared with ShortcutBinding::keyCode, so they use its numbering and not the values of
// Qt::Key.
constexpr quint16 kBackspace = 51;
constexpr quint16 kDelete = 117;

// Empty entries are skipped, so several cleared actions do not count as duplicates of each other.
bool hasDuplicates(const ShortcutBindings& bindings)
{
    QSet<ShortcutBinding> seen;
    for (const auto& b : bindings) {
        if (b) {
            if (seen.contains(*b)) {
                return true;
            }
            seen.insert(*b);
        }
    }
    return false;
}

// The title of the other action that already holds the binding at index, or an empty text.
QString holderOf(const ShortcutBindings& bindings, int index)
{
    // An entry must be set before it can match, so a cleared action never finds another cleared
    // one as its holder. With several matches the lowest index wins.
    for (int i = 0; i < bindings.size(); ++i) {
        if (i != index && bindings[i] && bindings[i] == bindings.value(index)) {
            return shortcutActionTitles().value(i);
        }
    }
    return {};
}
} // namespace

InlineShortcutEditor::InlineShortcutEditor(ShortcutManager& manager, QObject* parent)
    : QObject(parent), m_manager(manager)
{
    connect(&m_manager, &ShortcutManager::stateChanged, this, &InlineShortcutEditor::refreshFields);
}

InlineShortcutEditor::~InlineShortcutEditor()
{
    // A recording left open would keep the manager paused and the keyboard intercepted. The
    // manager must therefore still exist when the editor is destroyed.
    cancel(false);
}

InlineShortcutField* InlineShortcutEditor::createField(ShortcutAction action, bool light, bool besideSwitch,
                                                       QWidget* parent)
{
    // Both buttons start without a parent; the field's constructor adopts them.
    auto* button = new InlineShortcutButton(action, shortcutBinding(m_manager.bindings(), action), light);
    auto* reset = new ShortcutResetButton(action, light);
    auto* field = new InlineShortcutField(button, reset, besideSwitch, parent);
    QPointer<InlineShortcutButton> weakButton(button);
    connect(button, &QAbstractButton::clicked, this, [this, weakButton] {
        if (weakButton) {
            begin(weakButton);
        }
    });
    button->setKeyHandlers([this](const QKeyEvent& e) { return handleKeyDown(e); },
                           [this](const QKeyEvent& e) { handleKeyUp(e); });
    connect(reset, &QAbstractButton::clicked, this, [this, action] { restoreDefault(action); });
    // Lets eventFilter() see when the field is hidden.
    field->installEventFilter(this);
    // Entries are not removed when a field is destroyed; their QPointer turns null, so every loop
    // over the list has to test for that.
    m_fields.append(field);
    // The new field still lacks its conflict mark and the right visibility of its reset button;
    // this sets both.
    refreshFields();
    return field;
}

InlineShortcutField* InlineShortcutEditor::field(ShortcutAction action) const
{
    for (const QPointer<InlineShortcutField>& field : m_fields) {
        if (field && field->button()->action() == action) {
            return field;
        }
    }
    return nullptr;
}

bool InlineShortcutEditor::eventFilter(QObject* watched, QEvent* event)
{
    // A menu that closes while a field records stops the recording without a sound.
    if (event->type() == QEvent::Hide && m_active) {
        auto* field = qobject_cast<InlineShortcutField*>(watched);
        // The filter watches all the fields, so hiding a row that is not recording must leave the
        // recording in another row alone.
        if (field && field->button() == m_active) {
            cancel(false);
        }
    }
    return QObject::eventFilter(watched, event);
}

void InlineShortcutEditor::play(foundation::FeedbackEvent event)
{
    if (m_play) {
        m_play(event);
    } else {
        foundation::AppFeedback::shared().play(event);
    }
}

// Does not touch the manager's pause, which is left to the caller: cancel() resumes the hot keys,
// while begin() keeps them paused for the next button.
void InlineShortcutEditor::stopActive()
{
    if (m_active) {
        m_active->setRecording(false);
    }
    m_active.clear();
    releaseKeyboard();
}

// While recording, the keyboard belongs to the menu: a combination another program holds would
// otherwise run that program's action instead of reaching the field.
void InlineShortcutEditor::interceptKeyboard(QWidget* widget)
{
    QWindow* window = widget && widget->window() ? widget->window()->windowHandle() : nullptr;
    if (window == m_interceptingWindow) {
        return;
    }
    releaseKeyboard();
    // The window is remembered only when the backend agreed, so releaseKeyboard() undoes nothing
    // that was not granted. A widget whose window has no native handle yet gives null and is not
    // intercepted.
    if (window && m_manager.backend().interceptKeyboard(window, true)) {
        m_interceptingWindow = window;
    }
}

void InlineShortcutEditor::releaseKeyboard()
{
    // The member is emptied before the backend is called, so a second release does nothing. If the
    // window was destroyed meanwhile, the pointer is already null and there is nothing to give
    // back.
    if (QWindow* window = std::exchange(m_interceptingWindow, nullptr)) {
        m_manager.backend().interceptKeyboard(window, false);
    }
}

void InlineShortcutEditor::begin(InlineShortcutButton* button)
{
    if (!button) {
        return;
    }
    if (button == m_active) {
        cancel(true);
        return;
    }
    stopActive(); // another field gives up; the hot keys stay paused
    m_active = button;
    m_manager.pause();
    button->setRecording(true);
    button->setFocus(Qt::OtherFocusReason);
    interceptKeyboard(button);
    play(foundation::FeedbackEvent::tap);
    Q_EMIT statusChanged(foundation::localized(QStringLiteral("按组合 · Esc取消 · Delete清除")), false);
}

void InlineShortcutEditor::cancel(bool playSound)
{
    // Without a recording there is no resume, status or sound, so the destructor and the hide
    // filter can call this without checking more.
    if (!m_active) {
        return;
    }
    stopActive();
    m_manager.resume();
    Q_EMIT statusChanged(QString(), false);
    if (playSound) {
        play(foundation::FeedbackEvent::toggleOff);
    }
}

// Reached both from the button's key handler and through MenuShortcutEditing. While a recording
// runs every press counts as consumed, refused ones included, so none goes on to the menu.
bool InlineShortcutEditor::handleKeyDown(const QKeyEvent& event)
{
    if (!m_active) {
        return false;
    }
    // Auto-repeat is swallowed too; otherwise holding down a refused combination would repeat the
    // failure sound and status.
    if (event.isAutoRepeat() || platform::isModifierOnlyKey(event.key())) {
        return true; // a modifier alone is the start of a combination, not one
    }
    const ShortcutBinding binding = ShortcutBinding::fromKeyEvent(event);
    // Escape, Backspace and Delete are commands only without a modifier. Delete alone clears the
    // binding, while Ctrl+Delete goes on to validation like any other combination.
    const bool plain = (binding.modifiers & platform::keymod::all) == 0;
    if (binding.keyCode == platform::kEscapeKeyCode && plain) {
        cancel(true);
    } else if ((binding.keyCode == kBackspace || binding.keyCode == kDelete) && plain) {
        commit(std::nullopt, m_active->action());
    } else if (const QString refusal = binding.validationMessage(); !refusal.isEmpty()) {
        // The recording goes on after a refusal. The tooltip carries the exact reason until the
        // next refresh() of the button replaces it; the hint line gets a short text.
        m_active->setToolTip(refusal);
        play(foundation::FeedbackEvent::failure);
        Q_EMIT statusChanged(foundation::localized(QStringLiteral("组合不可用，请换一个")), true);
    } else {
        commit(binding, m_active->action());
    }
    return true;
}

void InlineShortcutEditor::handleKeyUp(const QKeyEvent& event)
{
    // Works without an active recording on purpose: commit() has already ended it by the time the
    // key of a saved combination is let go.
    if (!platform::isModifierOnlyKey(event.key())) {
        m_manager.releaseCapturedKey(platform::keyCodeForKeyEvent(event));
    }
}

// Changes a copy of the bindings, so a list the manager refuses leaves the stored set as it was
// and the field still recording.
void InlineShortcutEditor::commit(const std::optional<ShortcutBinding>& binding, ShortcutAction action)
{
    const int index = shortcutIndex(action);
    ShortcutBindings candidate = m_manager.bindings();
    // A list too short for the action is left alone: index 8 needs at least nine entries.
    if (index >= candidate.size()) {
        return;
    }
    candidate[index] = binding;
    if (const QString problem = m_manager.apply(candidate); !problem.isEmpty()) {
        if (m_active) {
            m_active->setToolTip(problem);
        }
        play(foundation::FeedbackEvent::failure);
        // Picks the most exact reason. If the new combination for index 0 equals the one at index
        // 2, the title of action 2 is named; the duplicate text remains for two other actions that
        // clash with each other, and the last text for all other refusals.
        const QString holder = holderOf(candidate, index);
        Q_EMIT statusChanged(
            !holder.isEmpty() ? foundation::localized(QStringLiteral("已用于「{0}」，请换一个"), {holder})
                : hasDuplicates(candidate) ? foundation::localized(QStringLiteral("组合重复，请换一个"))
                                           : foundation::localized(QStringLiteral("组合被占用，请换一个")),
            true);
        return;
    }
    // The key is normally still down here, because commit() runs from its press; handleKeyUp()
    // ends the guard. Clearing stores no combination, so there is no key to hold.
    if (binding) {
        m_manager.holdCapturedKey(binding->keyCode);
    }
    stopActive();
    // The fields are brought up to date before bindingsChanged, so listeners that measure them get
    // the new widths.
    refreshFields();
    Q_EMIT bindingsChanged();
    play(binding ? foundation::FeedbackEvent::toggleOn : foundation::FeedbackEvent::discard);
    Q_EMIT statusChanged(binding ? foundation::localized(QStringLiteral("已保存：{0}"), {binding->displayText()})
                                 : foundation::localized(QStringLiteral("快捷键已清除")),
                         false);
}

void InlineShortcutEditor::restoreDefault(ShortcutAction action)
{
    const int index = shortcutIndex(action);
    if (index >= m_manager.bindings().size()) {
        return;
    }
    // cancel() would not do here: it would resume the hot keys and send an empty status before the
    // new set is tried.
    stopActive();
    m_manager.pause();
    ShortcutBindings candidate = m_manager.bindings();
    candidate[index] = defaultShortcutBindings()[index];
    if (!m_manager.apply(candidate).isEmpty()) {
        // stopActive() has not resumed anything, so a refused default must end the pause here.
        m_manager.resume();
        play(foundation::FeedbackEvent::failure);
        Q_EMIT statusChanged(foundation::localized(QStringLiteral("默认组合被占用，设置未变")), true);
        return;
    }
    refreshFields();
    play(foundation::FeedbackEvent::undo);
    Q_EMIT bindingsChanged();
    // Read back from the manager, so the status names what is really stored.
    const auto& now = m_manager.bindings()[index];
    const QString shown = now ? now->displayText() : foundation::localized(QStringLiteral("未设置"));
    Q_EMIT statusChanged(foundation::localized(QStringLiteral("已恢复：{0}"), {shown}), false);
}

void InlineShortcutEditor::refreshFields()
{
    const ShortcutBindings& bindings = m_manager.bindings();
    for (const auto& field : std::as_const(m_fields)) {
        if (!field) {
            continue;
        }
        const ShortcutAction action = field->button()->action();
        const int i = shortcutIndex(action);
        field->button()->setBinding(bindings.value(i));
        field->button()->setConflicted(m_manager.unavailable().contains(action));
        // A cleared binding also differs from its default, so the reset button appears for it as
        // well.
        field->resetButton()->setVisible(bindings.value(i) != defaultShortcutBindings().value(i));
    }
}

} // namespace vq::app
