#pragma once

#include <QWidget>

namespace vq::support {

// The rounded card behind the About window's three rows.
class AboutSurfaceCardView final : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    bool darkAppearance = false;

protected:
    void paintEvent(QPaintEvent*) override;
};

} // namespace vq::support
