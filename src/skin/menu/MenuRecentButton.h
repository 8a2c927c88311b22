#pragma once

#include <QAbstractButton>
#include <QImage>
#include <QRectF>

#include <functional>

namespace vq::skin {

// The header's button that reopens the most recent capture: its thumbnail over "继续编辑".
class MenuRecentButton : public QAbstractButton {
    Q_OBJECT
public:
    MenuRecentButton(const QImage& thumbnail, bool light, QWidget* parent = nullptr);

    // Receives the button's frame in global coordinates (y up).
    std::function<void(QRectF)> perform;
    bool isHot() const { return m_hot; }

Q_SIGNALS:
    // The pointer entered the button.
    void hovered();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void choose();

    QImage m_thumbnail;
    bool m_light;
    bool m_hot = false;
};

} // namespace vq::skin
