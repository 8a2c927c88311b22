#pragma once

#include "app/shortcuts/ShortcutActions.h"

#include <QAbstractButton>

namespace vq::app {

// The button beside a shortcut field that puts the action's default combination back.
class ShortcutResetButton : public QAbstractButton {
    Q_OBJECT
public:
    ShortcutResetButton(ShortcutAction action, bool light, QWidget* parent = nullptr);

    ShortcutAction action() const { return m_action; }
    QSize sizeHint() const override { return {20, 24}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ShortcutAction m_action;
    bool m_light;
};

} // namespace vq::app
