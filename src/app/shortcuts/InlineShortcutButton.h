#pragma once

#include "app/shortcuts/ShortcutActions.h"
#include "app/shortcuts/ShortcutBinding.h"

#include <QAbstractButton>

#include <functional>
#include <optional>

namespace vq::app {

// The small field at the right of a menu row that shows one action's combination, and its
// recording or conflict state. A click (clicked()) begins the recording; keys go to the key
// handlers first.
class InlineShortcutButton : public QAbstractButton {
    Q_OBJECT
public:
    InlineShortcutButton(ShortcutAction action, std::optional<ShortcutBinding> binding, bool light,
                         QWidget* parent = nullptr);

    ShortcutAction action() const { return m_action; }
    const std::optional<ShortcutBinding>& binding() const { return m_binding; }
    bool isRecording() const { return m_recording; }
    bool isConflicted() const { return m_conflicted; }
    bool isHot() const { return m_hot; }

    // Each setter refreshes the button when the value changed.
    void setBinding(const std::optional<ShortcutBinding>& binding);
    void setRecording(bool recording);
    void setConflicted(bool conflicted);
    // Title, accessibility value and tooltip from the state (a refusal in the tooltip is replaced).
    void refresh();

    // The editor that records a combination here: it is offered every key press first (true
    // when it consumed the press) and every release.
    using KeyDownHandler = std::function<bool(const QKeyEvent&)>;
    using KeyUpHandler = std::function<void(const QKeyEvent&)>;
    void setKeyHandlers(KeyDownHandler down, KeyUpHandler up);

    // The width that shows title without cutting it.
    static int widthFor(const QString& title);
    // The width the title of a button in that state needs (the combination or "设置"; while
    // recording, the prompt too), at least minimumWidth.
    static int neededWidth(const std::optional<ShortcutBinding>& binding, bool recording, int minimumWidth);
    // The width this button's title needs now, at least minimumWidth.
    int neededWidth(int minimumWidth) const { return neededWidth(m_binding, m_recording, minimumWidth); }

    QSize sizeHint() const override { return {86, 24}; }

Q_SIGNALS:
    // The title changed (so may the width it needs).
    void titleChanged();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    ShortcutAction m_action;
    bool m_light;
    std::optional<ShortcutBinding> m_binding;
    bool m_recording = false;
    bool m_conflicted = false;
    bool m_hot = false;
    KeyDownHandler m_keyDown;
    KeyUpHandler m_keyUp;
};

} // namespace vq::app
