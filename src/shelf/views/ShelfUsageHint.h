#pragma once

#include "skin/FlippedView.h"

namespace vq::shelf {

// The one-line pill under the cards that teaches the card gestures. Clicks pass through.
class ShelfUsageHint : public skin::FlippedView {
    Q_OBJECT
public:
    explicit ShelfUsageHint(QWidget* parent = nullptr);

    static QString text(); // "双击预览 · 单击复制 · 长按多选", localized
    // max(text width + 26, 132), at most limit.
    static double preferredWidth(double limit);

    bool dark() const { return m_dark; }
    void setDark(bool dark) { m_dark = dark; }
    void applyAppearance() { update(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_dark = false;
};

} // namespace vq::shelf
