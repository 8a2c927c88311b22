#pragma once

#include "shelf/views/StatusPill.h"
#include "skin/FlippedView.h"

#include <functional>

namespace vq::shelf {

// The status pill under the cards: one line of text; with an undo offer the whole pill is the
// undo button, with the undo chip at its right end. StatusPill draws and measures it.
class ShelfStatusView : public FlippedView {
    Q_OBJECT
public:
    explicit ShelfStatusView(QWidget* parent = nullptr);

    QString stringValue;
    bool showsEllipsisBadge = false;
    bool dark = false;
    bool hot = false;
    bool pressed() const { return m_pressed; }
    std::function<void()> onUndo;

    StatusPillLook look() const;
    // The pill's width for its text, at most limit.
    double preferredWidth(double limit) const;
    void updateAccessibility();
    void removeEchoLayers() {}

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setPressed(bool pressed);

    bool m_pressed = false;
};

} // namespace vq::shelf
