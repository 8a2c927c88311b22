#pragma once

#include "skin/FlippedView.h"

#include <QString>

namespace vq::editor {

// One action of the text-selection bar: a symbol and a label, lit under the pointer and darker
// while pressed. A release inside after a press inside is a click.
class TextActionPill : public skin::FlippedView {
    Q_OBJECT
public:
    TextActionPill(const QString& label, const QString& symbol, const QString& name, QWidget* parent = nullptr);

    const QString& label() const { return m_label; }
    const QString& symbol() const { return m_symbol; }
    bool hot() const { return m_hot; }
    bool pressed() const { return m_pressed; }
    // The label's width in its font, rounded up, and room for the symbol and the margins.
    int preferredWidth() const;
    void clearStates();

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setHot(bool hot);
    void setPressed(bool pressed);

    QString m_label;
    QString m_symbol;
    bool m_hot = false;
    bool m_pressed = false;
};

} // namespace vq::editor
