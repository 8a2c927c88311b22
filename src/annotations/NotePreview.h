#pragma once

#include "annotations/NoteAnnotation.h"

#include <QTransform>
#include <QWidget>

#include <functional>

namespace vq::annotations {

class NoteInput;

// The editable bubble shown while a note is typed, edited, moved or aimed: the bubble drawn
// exactly as the finished note draws it, the placeholder while nothing is typed, and the note
// input over it. Its owner (the note interaction) places it with configure.
class NotePreview : public QWidget {
    Q_OBJECT
public:
    explicit NotePreview(QWidget* parent = nullptr);

    NoteInput* input() const { return m_input; }

    // Places and styles the bubble for the note on an image of imageSize, image pixels mapped
    // into the parent's coordinates by imageToParent. The leader is the decoration's.
    void configure(const NoteAnnotation& note, QSizeF imageSize, const QTransform& imageToParent);
    const NoteAnnotation& note() const { return m_note; }
    // The bubble's rectangle in the parent's coordinates (the widget's geometry is it rounded out).
    QRectF bubbleFrame() const { return m_frame; }

    // Whether clicks reach the input (an edit in place) or pass through to the canvas.
    bool permitsMouseInput() const { return m_permitsMouseInput; }
    void setPermitsMouseInput(bool permits);
    // Whether the placeholder shows: nothing typed and nothing composed.
    bool placeholderVisible() const;

Q_SIGNALS:
    // The input's text, composition or caret changed (after the preview repainted).
    void inputChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    NoteInput* m_input;
    NoteAnnotation m_note;
    QSizeF m_imageSize;
    QTransform m_imageToLocal;
    QRectF m_frame;
    bool m_permitsMouseInput = false;
};

// The colour of the placeholder on a bubble with this text colour.
QColor notePlaceholderColor(const QColor& textColor);

} // namespace vq::annotations
