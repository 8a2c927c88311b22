#pragma once

#include "annotations/NoteConfirmPillLayout.h"

#include <QWidget>

namespace vq::annotations {

// The small two-segment capsule beside the note being edited or selected: confirm on the left,
// "取消" (editing in place) or a delete cross on the right. Scales with the note on screen.
class NoteConfirmPill : public QWidget {
    Q_OBJECT
public:
    using Segment = NoteConfirmPillLayout::Segment;

    explicit NoteConfirmPill(QWidget* parent = nullptr);

    const QString& label() const { return m_label; }
    void setLabel(const QString& label);
    bool isEditingMode() const { return m_editing; }
    void setEditingMode(bool editing);
    double uiScale() const { return m_scale; }
    // Reference size in view points (twice the note's font size on screen) and the room.
    void updateScale(double reference, double availableWidth, double availableHeight);
    QSizeF preferredSize() const { return layout().preferredSize(); }
    NoteConfirmPillLayout layout() const { return {m_scale, m_label, m_editing}; }

    Segment hoveredSegment() const { return m_hovered; }
    Segment pressedSegment() const { return m_pressed; }
    void clearSegmentHighlight();
    // The accessibility label and tooltip: the label, " · ", then "取消" or "删除注释".
    QString accessibilityText() const;

    // Draws the face into the pill's bounds.
    void drawFace(QPainter& painter) const;

Q_SIGNALS:
    void confirmed();
    // "取消" or the delete cross.
    void secondaryChosen();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setHovered(Segment segment);
    void setPressed(Segment segment);
    void updateTexts();

    QString m_label;
    bool m_editing = false;
    double m_scale = 1;
    Segment m_hovered = Segment::none;
    Segment m_pressed = Segment::none;
};

} // namespace vq::annotations
