#pragma once

#include "skin/FlippedView.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace vq::editor {

class TextActionPill;

// The small bar shown above a finished text selection: "复制" copies the selection, "复制全部"
// all the recognised text; a hairline divides the two pills. Clicks between the pills reach
// neither the canvas nor the window drag.
class TextSelectionBar : public skin::FlippedView {
    Q_OBJECT
public:
    explicit TextSelectionBar(QWidget* parent = nullptr);

    static constexpr double kHeight = 34;

    // Top-left of the bar for an anchor (surface points): above it when there is room in the
    // viewport (less 8 each side), else below; a viewport too small for the bar places it by
    // the surface's width and the toolbar's top instead.
    static QPointF placement(QPointF anchor, QSizeF bar, const QRectF& viewport, double surfaceWidth,
                             double toolbarTop);
    TextActionPill* copyButton() const { return m_copy; }
    TextActionPill* copyAllButton() const { return m_copyAll; }
    void clearPillStates();

Q_SIGNALS:
    void copySelectedClicked();
    void copyAllClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TextActionPill* m_copy;
    TextActionPill* m_copyAll;
};

} // namespace vq::editor
