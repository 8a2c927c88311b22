#pragma once

#include <QAbstractButton>

namespace vq::editor {

// A button of the watermark text prompt: a size chip (highlighted while selected), the plain
// cancel button or the blue confirm button. Draws itself; a click is announced as chosen.
class WatermarkPromptButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Style { chip, plain, accent };

    WatermarkPromptButton(const QString& title, Style style, QWidget* parent = nullptr);

    Style style() const { return m_style; }
    bool selected() const { return m_selected; }
    void setSelected(bool selected);

Q_SIGNALS:
    void chosen();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Style m_style;
    bool m_selected = false;
};

} // namespace vq::editor
