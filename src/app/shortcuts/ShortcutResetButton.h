#pragma once

#include <QAbstractButton>

namespace vq {

// The button beside a shortcut field that puts the action's default combination back.
class ShortcutResetButton : public QAbstractButton {
    Q_OBJECT
public:
    ShortcutResetButton(int index, bool light, QWidget* parent = nullptr);

    int index() const { return m_index; }
    QSize sizeHint() const override { return {20, 24}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_index;
    bool m_light;
};

} // namespace vq
