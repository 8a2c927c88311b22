#pragma once

#include "annotations/NoteAnnotation.h"

#include <QTransform>
#include <QWidget>

#include <optional>

namespace vq::annotations {

// What the selection decoration of the shown note draws. Rectangles are image pixels.
struct NoteDecorationState {
    std::optional<annotations::NoteAnnotation> note; // none draws nothing
    QSizeF imageSize;
    std::optional<QRectF> handle; // the edge dot
    std::optional<QRectF> tipHandle;
    bool drawConnector = false; // also the note's leader
    bool drawBorder = true;
    double viewScale = 1; // view points per image pixel
    bool handleHovered = false;
    bool tipHovered = false;

    bool operator==(const NoteDecorationState&) const = default;
};

// Draws the decoration with the painter in image pixels: the leader when asked, a double ring
// around the bubble, then the edge dot and the tip handle (a hovered one a little larger).
void drawNoteDecoration(QPainter& painter, const NoteDecorationState& state);

// The decoration as a view over the canvas: it takes no clicks and draws the state above the
// notes, image pixels mapped into its own coordinates.
class NoteDecoration : public QWidget {
    Q_OBJECT
public:
    explicit NoteDecoration(QWidget* parent = nullptr);

    const NoteDecorationState& state() const { return m_state; }
    void setState(const NoteDecorationState& state, const QTransform& imageToView);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    NoteDecorationState m_state;
    QTransform m_imageToView;
};

} // namespace vq::annotations
