#pragma once

#include <QWidget>

namespace vq::support {

// The rounded well that holds the thumbnails; dashed and blue while an image is dragged over the form.
class FeedbackAttachmentTrayView final : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    bool darkAppearance = false;
    bool isDropTargeted() const { return m_dropTargeted; }
    // Redraws only when the value changes.
    void setDropTargeted(bool targeted);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool m_dropTargeted = false;
};

} // namespace vq::support
