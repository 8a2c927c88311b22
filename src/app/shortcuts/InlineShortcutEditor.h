#pragma once

#include "app/shortcuts/ShortcutActions.h"
#include "app/shortcuts/ShortcutBinding.h"
#include "foundation/FeedbackEvent.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWindow>

#include <functional>
#include <optional>

class QKeyEvent;
class QWidget;

namespace vq::app {

class InlineShortcutButton;
class InlineShortcutField;
class ShortcutManager;

// Records new combinations for the shortcut fields of one menu: pauses the global hot keys
// while recording, checks the typed combination, applies the new set through the manager,
// guards a just-saved combination that is still held down, and reports each outcome as a
// one-line status for the menu's hint line. Destroying the editor, or hiding a field while it
// records, cancels the recording silently.
class InlineShortcutEditor : public QObject {
    Q_OBJECT
public:
    explicit InlineShortcutEditor(ShortcutManager& manager, QObject* parent = nullptr);
    ~InlineShortcutEditor() override;

    // The control for one action's row, wired to this editor.
    InlineShortcutField* createField(ShortcutAction action, bool light, bool besideSwitch, QWidget* parent = nullptr);

    // The field this editor made for an action, while it exists.
    InlineShortcutField* field(ShortcutAction action) const;

    bool isRecording() const { return !m_active.isNull(); }
    InlineShortcutButton* activeButton() const { return m_active; }

    // Starts recording on the button, or cancels when it already records.
    void begin(InlineShortcutButton* button);
    // Stops recording without a change.
    void cancel(bool playSound);
    // Offered every key press while the menu is open; true when the editor consumed it.
    bool handleKeyDown(const QKeyEvent& event);
    // Offered every key release: ends the held-key guard for that key.
    void handleKeyUp(const QKeyEvent& event);
    // Stores a new or cleared combination for an action.
    void commit(const std::optional<ShortcutBinding>& binding, ShortcutAction action);
    // Puts an action's default combination back.
    void restoreDefault(ShortcutAction action);
    // Brings every field in step with the manager: binding, conflict mark, reset button.
    void refreshFields();

    // Where the editor's feedback goes: the program's AppFeedback unless replaced (tests listen).
    using FeedbackPlayer = std::function<void(foundation::FeedbackEvent)>;
    void setFeedbackPlayer(FeedbackPlayer player) { m_play = std::move(player); }

Q_SIGNALS:
    // The hint line: empty text clears it; isError shows it in the failure tone.
    void statusChanged(const QString& text, bool isError);
    void bindingsChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void stopActive();
    void interceptKeyboard(QWidget* widget);
    void releaseKeyboard();
    void play(foundation::FeedbackEvent event);

    ShortcutManager& m_manager;
    QPointer<InlineShortcutButton> m_active;
    QPointer<QWindow> m_interceptingWindow;
    QList<QPointer<InlineShortcutField>> m_fields;
    FeedbackPlayer m_play;
};

} // namespace vq::app
