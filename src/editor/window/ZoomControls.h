#pragma once

#include "skin/FlippedView.h"

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace vq::editor {

// The zoom row above the image: zoom out, the percentage, zoom in, fit.
class ZoomControls : public skin::FlippedView {
    Q_OBJECT
public:
    explicit ZoomControls(QWidget* parent = nullptr);

    // Shows a pixel zoom as a percentage ("13%" for 0.125).
    void setPercent(double pixelZoom);
    QString percentText() const;
    // The percentage's tone on a dark card (the palette's otherwise).
    void setDark(bool dark);
    double fitButtonWidth() const;
    // The whole row's size: the fit button plus 116, 28 high.
    QSize preferredSize() const;

    QPushButton* minusButton() const { return m_minus; }
    QPushButton* plusButton() const { return m_plus; }
    QPushButton* fitButton() const { return m_fit; }

Q_SIGNALS:
    void minusClicked();
    void plusClicked();
    void fitClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPushButton* m_minus;
    QPushButton* m_plus;
    QPushButton* m_fit;
    QLabel* m_amount;
};

// The small hint beside the zoom row that the wheel zooms; a press on it drags the window.
class ZoomHintView : public skin::FlippedView {
    Q_OBJECT
public:
    explicit ZoomHintView(QWidget* parent = nullptr);
    const QString& text() const { return m_text; }
    double preferredWidth() const { return m_preferredWidth; }
    // The tone for a card whose look is not the palette's; none follows the palette again.
    void setDark(std::optional<bool> dark);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QString m_text;
    double m_preferredWidth = 0;
    std::optional<bool> m_dark;
};

} // namespace vq::editor
