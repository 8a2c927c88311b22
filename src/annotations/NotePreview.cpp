/*
 * Shows a note's bubble as a widget with a text input laid over it. configure fixes the note, the
 * geometry and the image-to-widget transform, and hands the same transform to the input so that
 * both draw in step. Painting combines that stored note with the input's current text, so typing
 * needs only a repaint, while the widget keeps its size until configure runs again.
 */
#include "annotations/NotePreview.h"

#include "annotations/NoteInput.h"
#include "annotations/NoteTextLayout.h"
#include "foundation/HexColor.h"
#include "skin/Fonts.h"
#include "skin/StyledText.h"
#include "skin/TruncatedLine.h"

#include <QMouseEvent>
#include <QPainter>

namespace vq::annotations {

// A dark text colour gets the darker grey, any other the lighter one, so the hint stays near the
// tone of the real text.
QColor notePlaceholderColor(const QColor& textColor)
{
    return foundation::isDarkColor(textColor) ? QColor(120, 128, 142) : QColor(160, 171, 190);
}

NotePreview::NotePreview(QWidget* parent) : QWidget(parent), m_input(new NoteInput(this))
{
    setAttribute(Qt::WA_NoSystemBackground);
    // The member already starts out false; the call is needed to put the matching attribute on
    // both widgets.
    setPermitsMouseInput(false);
    connect(m_input, &NoteInput::contentChanged, this, [this] {
        update();
        Q_EMIT inputChanged();
    });
    m_input->setToolTip(QString());
}

void NotePreview::configure(const NoteAnnotation& note, QSizeF imageSize, const QTransform& imageToParent)
{
    m_note = note;
    m_imageSize = imageSize;
    m_frame = imageToParent.mapRect(note.bodyRect(imageSize));
    // Rounded outwards to whole pixels: a bubble from x = 10.4 to 50.2 gives a widget from 10 to
    // 51. The transform then subtracts 10, which leaves the bubble at 0.4 inside the widget.
    const QRect geometry = m_frame.toAlignedRect();
    // Drawn in image pixels at the parent's exact offset, so the text lands where the finished
    // note will draw it whatever the rounding of the widget's frame.
    m_imageToLocal = imageToParent * QTransform::fromTranslate(-geometry.x(), -geometry.y());
    setGeometry(geometry);
    m_input->setGeometry(rect());
    m_input->setPresentation(note, imageSize, m_imageToLocal);
    update();
}

void NotePreview::setPermitsMouseInput(bool permits)
{
    m_permitsMouseInput = permits;
    setAttribute(Qt::WA_TransparentForMouseEvents, !permits);
    m_input->setAttribute(Qt::WA_TransparentForMouseEvents, !permits);
}

bool NotePreview::placeholderVisible() const
{
    return m_input->text().isEmpty() && !m_input->hasMarkedText();
}

void NotePreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setTransform(m_imageToLocal);
    // A copy is changed, so m_note keeps the tip and text that configure was given and note()
    // still returns them.
    NoteAnnotation bubble = m_note;
    bubble.tip.reset();
    bubble.text = m_input->shownText();
    bubble.drawShapes(painter, m_imageSize);
    if (placeholderVisible()) {
        const QRectF inner = bubble.textRect(m_imageSize);
        skin::StyledText line(notePlaceholderText(), skin::interfaceFont(bubble.fontSize),
                              notePlaceholderColor(bubble.textColor));
        painter.setRenderHint(QPainter::Antialiasing);
        // One line of 1.3 times the font size, 26 image pixels for size 20; a hint too long for
        // the inner width is truncated.
        skin::drawTruncatedLine(painter, line, Qt::AlignLeft,
                                QRectF(inner.x(), inner.y(), inner.width(), 1.3 * bubble.fontSize));
    }
}

void NotePreview::mousePressEvent(QMouseEvent* event)
{
    if (!m_permitsMouseInput) {
        // The base handler ignores the event, which lets it travel on to the parent widget.
        QWidget::mousePressEvent(event);
        return;
    }
    m_input->setFocus(Qt::MouseFocusReason);
    event->accept();
}

} // namespace vq::annotations
