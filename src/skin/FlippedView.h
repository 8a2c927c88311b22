#pragma once

#include <QWidget>

namespace vq::skin {

// The base of the program's custom views. Qt's widgets already put the origin at the top left
// with y growing downward, so this adds no state; it marks the views that draw themselves.
class FlippedView : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
};

} // namespace vq::skin
