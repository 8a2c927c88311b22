#include "annotations/NoteInput.h"

#include "annotations/NoteTextLayout.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace vq {

namespace {

// Keeps what can be typed into a note: line breaks and printable characters.
QString typable(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) {
            out.append(u'\n');
        } else if (c.unicode() >= 32 && c.unicode() != 127) {
            out.append(c);
        }
    }
    return out;
}

} // namespace

NoteInput::NoteInput(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_InputMethodEnabled);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::IBeamCursor);
    setAccessibleName(QStringLiteral("pirk-note-input"));
}

void NoteInput::setText(const QString& text)
{
    m_text = typable(text);
    m_marked.clear();
    m_cursor = int(m_text.size());
    update();
}

void NoteInput::setCursorPosition(int position)
{
    m_cursor = std::clamp(position, 0, int(m_text.size()));
    update();
}

void NoteInput::unmarkText()
{
    if (m_marked.isEmpty()) {
        return;
    }
    // The input method commits its composition through an input method event when it can.
    if (hasFocus()) {
        QGuiApplication::inputMethod()->commit();
    }
    if (!m_marked.isEmpty()) {
        const QString pending = std::exchange(m_marked, {});
        insert(pending);
    }
}

void NoteInput::setPresentation(const NoteAnnotation& note, QSizeF imageSize, const QTransform& imageToLocal)
{
    m_note = note;
    m_imageSize = imageSize;
    m_imageToLocal = imageToLocal;
    update();
}

QString NoteInput::shownText() const
{
    if (m_marked.isEmpty()) {
        return m_text;
    }
    QString shown = m_text;
    shown.insert(m_cursor, m_marked);
    return shown;
}

std::optional<int> NoteInput::sizeKeyStep(const QKeyEvent* event, bool composing)
{
    const Qt::KeyboardModifiers m = event->modifiers();
    if (composing || !(m & Qt::ControlModifier) || (m & (Qt::AltModifier | Qt::MetaModifier))) {
        return std::nullopt;
    }
    switch (event->key()) {
    case Qt::Key_Equal:
    case Qt::Key_Plus:
        return 1;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        return -1;
    case Qt::Key_0:
    case Qt::Key_ParenRight:
        return 0;
    default:
        return std::nullopt;
    }
}

bool NoteInput::event(QEvent* event)
{
    // The window's shortcuts must not take the keys this input handles.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool command = key->modifiers() & Qt::ControlModifier;
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (!command || enter || sizeKeyStep(key, hasMarkedText())) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void NoteInput::keyPressEvent(QKeyEvent* event)
{
    const bool composing = hasMarkedText();
    const Qt::KeyboardModifiers m = event->modifiers();
    const bool command = m & Qt::ControlModifier;
    const int key = event->key();
    if (key == Qt::Key_Escape && !composing) {
        if (onCancel) {
            onCancel();
        }
        return;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && command && !composing) {
        if (onFinish) {
            onFinish();
        }
        return;
    }
    if (const auto step = sizeKeyStep(event, composing)) {
        if (onAdjustFontSize) {
            onAdjustFontSize(*step);
        }
        return;
    }
    if (composing) {
        return;  // the input method owns the keys while it composes
    }
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        insert(QStringLiteral("\n"));
        return;
    case Qt::Key_Backspace:
        removeBefore();
        return;
    case Qt::Key_Delete:
        removeAfter();
        return;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, m_text);
        finder.setPosition(m_cursor);
        const qsizetype next = key == Qt::Key_Left ? finder.toPreviousBoundary() : finder.toNextBoundary();
        if (next >= 0) {
            setCursorPosition(int(next));
        }
        return;
    }
    case Qt::Key_Home:
    case Qt::Key_Up:
        setCursorPosition(0);
        return;
    case Qt::Key_End:
    case Qt::Key_Down:
        setCursorPosition(int(m_text.size()));
        return;
    default:
        break;
    }
    if (command || (m & Qt::MetaModifier)) {
        event->ignore();
        return;
    }
    const QString text = typable(event->text());
    if (!text.isEmpty()) {
        insert(text);
        return;
    }
    event->ignore();
}

void NoteInput::inputMethodEvent(QInputMethodEvent* event)
{
    const QString before = shownText();
    m_marked = event->preeditString();
    if (!event->commitString().isEmpty()) {
        const QString committed = typable(event->commitString());
        m_text.insert(m_cursor, committed);
        m_cursor += int(committed.size());
    }
    event->accept();
    update();
    if (shownText() != before || !m_marked.isEmpty()) {
        changed();
    }
}

QVariant NoteInput::inputMethodQuery(Qt::InputMethodQuery query) const
{
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle:
        return m_imageToLocal.mapRect(caretRect()).toAlignedRect();
    case Qt::ImSurroundingText:
        return m_text;
    case Qt::ImCursorPosition:
    case Qt::ImAnchorPosition:
        return m_cursor;
    case Qt::ImHints:
        return int(Qt::ImhMultiLine | Qt::ImhNoPredictiveText);
    default:
        return QWidget::inputMethodQuery(query);
    }
}

void NoteInput::insert(const QString& text)
{
    if (text.isEmpty()) {
        return;
    }
    m_text.insert(m_cursor, text);
    m_cursor += int(text.size());
    changed();
}

void NoteInput::removeBefore()
{
    if (m_cursor <= 0) {
        return;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, m_text);
    finder.setPosition(m_cursor);
    const qsizetype start = std::max<qsizetype>(finder.toPreviousBoundary(), 0);
    m_text.remove(start, m_cursor - start);
    m_cursor = int(start);
    changed();
}

void NoteInput::removeAfter()
{
    if (m_cursor >= m_text.size()) {
        return;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, m_text);
    finder.setPosition(m_cursor);
    const qsizetype end = finder.toNextBoundary();
    m_text.remove(m_cursor, (end < 0 ? m_text.size() : end) - m_cursor);
    changed();
}

void NoteInput::changed()
{
    update();
    if (onContentChange) {
        onContentChange();
    }
}

QRectF NoteInput::caretRect() const
{
    NoteAnnotation shown = m_note;
    shown.text = shownText();
    const QRectF inner = shown.textRect(m_imageSize);
    const auto layout = NoteTextLayout::layout(shown.text, noteFont(shown.fontSize), shown.textColor,
                                               std::max(inner.width(), 1.0));
    const QRectF caret = layout->caretRect(m_cursor + int(m_marked.size()));
    return caret.translated(inner.topLeft());
}

void NoteInput::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setTransform(m_imageToLocal);
    NoteAnnotation shown = m_note;
    shown.text = shownText();
    shown.drawText(painter, m_imageSize);
    if (!m_marked.isEmpty()) {
        // The composition is underlined, as input methods expect.
        const QRectF inner = shown.textRect(m_imageSize);
        const auto layout = NoteTextLayout::layout(shown.text, noteFont(shown.fontSize), shown.textColor,
                                                   std::max(inner.width(), 1.0));
        const QRectF from = layout->caretRect(m_cursor).translated(inner.topLeft());
        const QRectF to = layout->caretRect(m_cursor + int(m_marked.size())).translated(inner.topLeft());
        if (std::abs(from.y() - to.y()) < 0.5) {
            painter.setPen(QPen(shown.textColor, std::max(shown.fontSize / 14, 1.0)));
            painter.drawLine(QPointF(from.x(), from.bottom() - 1), QPointF(to.x(), to.bottom() - 1));
        }
    }
    if (hasFocus()) {
        const QRectF caret = caretRect();
        const double width = std::max(1.0 / std::max(m_imageToLocal.m11(), 0.02), shown.fontSize / 16);
        painter.fillRect(QRectF(caret.x(), caret.y(), width, caret.height()), shown.textColor);
    }
}

void NoteInput::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    update();
}

void NoteInput::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

} // namespace vq
