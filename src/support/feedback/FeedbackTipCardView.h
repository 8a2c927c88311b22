#pragma once

#include <QWidget>

namespace vq::support {

// The tinted rounded card behind the form's tip; its colours follow the window's look.
class FeedbackTipCardView final : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    bool darkAppearance = false;

protected:
    void paintEvent(QPaintEvent*) override;
};

} // namespace vq::support
