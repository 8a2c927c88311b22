#pragma once

#include "skin/FlippedView.h"

#include <QString>

#include <functional>
#include <optional>

namespace vq::shelf {

// A round button of the shelf (remove, manage, paste, capture, picker options). Drawn plainly
// for now: a circle with the first letter of its symbol name.
class ShelfActionButton : public FlippedView {
    Q_OBJECT
public:
    ShelfActionButton(QString symbol, QString title, QString help, QWidget* parent = nullptr);

    const QString& symbol() const { return m_symbol; }
    const QString& title() const { return m_title; }
    const QString& helpText() const { return m_help; }
    void setSymbol(const QString& symbol);

    bool dark = false;
    bool hot = false;
    bool highlightUndo = false;
    bool manageEchoActive = false;
    bool compactMinusStyle = false;
    bool pickerOptionStyle = false;
    bool allowsRightClickForLongPress = true;
    // Replaces the default help while set.
    std::optional<QString> customHelp;
    void applyHelp();

    std::function<void()> invoke;
    std::function<void()> onLongPress;
    std::function<void()> onTriggerManageEcho;
    std::function<void()> onClearManageEcho;

    // Effect scale of the echo; 1 at rest.
    void setFxScale(double scale) { m_fxScale = scale; }
    double fxScale() const { return m_fxScale; }
    void resetPlusEffects() { m_fxScale = 1.0; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_symbol;
    QString m_title;
    QString m_help;
    double m_fxScale = 1.0;
    bool m_pressed = false;
};

} // namespace vq::shelf
