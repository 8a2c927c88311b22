#pragma once

#include "skin/FlippedView.h"

#include <functional>

class QPushButton;

namespace vq::editor {

// The small bar shown beside a finished text selection: "复制" copies the selection, "复制全部"
// all the recognised text.
class TextSelectionBar : public FlippedView {
    Q_OBJECT
public:
    explicit TextSelectionBar(QWidget* parent = nullptr);

    // Top-left where the bar sits under anchor (surface points), inside area.
    static QPointF placement(QPointF anchor, QSizeF bar, const QRectF& area);
    QPushButton* copyButton() const { return m_copy; }
    QPushButton* copyAllButton() const { return m_copyAll; }

Q_SIGNALS:
    void copySelectedClicked();
    void copyAllClicked();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPushButton* m_copy;
    QPushButton* m_copyAll;
};

} // namespace vq::editor
