#pragma once

#include <QColor>
#include <QRegion>
#include <QWidget>

namespace vq::skin {

// Under the content of a shaped panel (no compositor): the content's fill, opaque, over every
// pixel the shape keeps, so a soft edge never shows the black of a clear pixel.
class EdgeBackdrop : public QWidget {
public:
    EdgeBackdrop(const QRegion& kept, const QColor& fill, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRegion m_kept;
    QColor m_fill;
};

} // namespace vq::skin
