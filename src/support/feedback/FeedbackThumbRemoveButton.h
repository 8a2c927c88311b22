#pragma once

#include <QAbstractButton>

namespace vq::support {

// The small round cross on a thumbnail; red while the pointer is over it.
class FeedbackThumbRemoveButton final : public QAbstractButton {
    Q_OBJECT
public:
    explicit FeedbackThumbRemoveButton(QWidget* parent = nullptr);

    bool hovered() const { return m_hovered; }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    bool m_hovered = false;
};

} // namespace vq::support
