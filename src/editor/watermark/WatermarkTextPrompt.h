#pragma once

#include "skin/FloatingWindow.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QLineEdit;

namespace vq::editor {

class WatermarkPromptButton;

// The small dark panel that asks for the watermark's text and size: a text field, a row of size
// chips and the cancel and confirm buttons. It validates nothing: the caller trims and refuses.
class WatermarkTextPrompt : public skin::FloatingWindow {
    Q_OBJECT
public:
    WatermarkTextPrompt(const QString& text, double scale);

    QLineEdit* field() const { return m_field; }
    const QList<WatermarkPromptButton*>& chips() const { return m_chips; }
    WatermarkPromptButton* cancelButton() const { return m_cancel; }
    WatermarkPromptButton* confirmButton() const { return m_confirm; }
    double scale() const { return m_scale; }
    bool accepted() const { return m_accepted; }
    // The answer once closed: the field's text unchanged and the chosen scale, when confirmed.
    std::optional<std::pair<QString, double>> result() const;

Q_SIGNALS:
    // The prompt was confirmed or cancelled (it hid itself first).
    void closed();

public:
protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void finish(bool accepted);

    QLineEdit* m_field;
    QList<WatermarkPromptButton*> m_chips;
    WatermarkPromptButton* m_cancel;
    WatermarkPromptButton* m_confirm;
    double m_scale;
    bool m_accepted = false;
    bool m_finished = false;
};

// Shows the prompt centred on the screen and waits for it; none when cancelled.
std::optional<std::pair<QString, double>> showWatermarkTextPrompt(const QString& text, double scale);

} // namespace vq::editor
