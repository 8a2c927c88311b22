#pragma once

#include "skin/FlippedView.h"

#include <functional>

namespace vq::shelf {

// The status pill under the cards: one line of text, optionally with an undo action. Drawn
// plainly for now.
class ShelfStatusView : public FlippedView {
    Q_OBJECT
public:
    explicit ShelfStatusView(QWidget* parent = nullptr);

    QString stringValue;
    bool showsEllipsisBadge = false;
    bool dark = false;
    bool hot = false;
    std::function<void()> onUndo;

    // The pill's width for its text, at most limit.
    double preferredWidth(double limit) const;
    void updateAccessibility();
    void removeEchoLayers() {}

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace vq::shelf
