#pragma once

#include "skin/FlippedView.h"

namespace vq::shelf {

// The empty-shelf pill "截图会挂在这里". The view keeps its frame but never shows it (the
// handle carries the same text).
class ShelfPlaceholder : public skin::FlippedView {
    Q_OBJECT
public:
    explicit ShelfPlaceholder(QWidget* parent = nullptr);
    bool dark() const { return m_dark; }
    void setDark(bool dark) { m_dark = dark; }

private:
    bool m_dark = false;
};

} // namespace vq::shelf
