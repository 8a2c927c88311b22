#pragma once

#include <QScrollBar>

class QScrollArea;

namespace vq::skin {

// A thin scroll bar laid over the right edge of a scroll area's content, taking none of its
// width: the area's own bar stays hidden and the two move together. No arrows, a rounded thumb.
class MenuOverlayScrollBar : public QScrollBar {
    Q_OBJECT
public:
    MenuOverlayScrollBar(QScrollArea* area, bool light);

    static constexpr int kWidth = 8;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    QScrollArea* m_area;
};

} // namespace vq::skin
