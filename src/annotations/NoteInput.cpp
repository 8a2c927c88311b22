/*
 * A text widget with its own caret, selection, undo stacks and input method composition. Keys,
 * mouse and input method events all end in changes to the text, the anchor and the caret, which
 * count UTF-16 units. An edit first calls recordEdit, then changes the text, then calls changed,
 * and that order is what makes undo restore the state before the edit. The composition is kept
 * apart from the text and is merged in only for display, so layouts made for drawing use the shown
 * text while hit testing uses the bare text.
 */
#include "annotations/NoteInput.h"

#include "annotations/AnnotationsLog.h"
#include "annotations/NoteTextLayout.h"
#include "foundation/HexColor.h"
#include "foundation/Localized.h"
#include "platform/Clipboard.h"
#include "platform/Services.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace vq::annotations {

namespace {

// Keeps what can be typed into a note: line breaks and printable characters.
QString typable(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Only the first half of the pair is skipped and the line feed is kept, so "a\r\nb"
        // becomes "a\nb". A carriage return on its own becomes a line feed below.
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            continue; // a Windows line break is one break
        }
        if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) {
            out.append(u'\n');
        } else if (c.unicode() >= 32 && c.unicode() != 127) {
            // Tab is below 32 and is dropped. Surrogate halves pass, so characters outside the
            // basic plane stay whole.
            out.append(c);
        }
    }
    return out;
}

} // namespace

NoteInput::NoteInput(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_InputMethodEnabled);
    // Qt does not fill the background, so what lies beneath the widget shows around the text.
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::IBeamCursor);
    setObjectName(QStringLiteral("pirk-note-input"));
    setAccessibleName(foundation::localized(QStringLiteral("注释内容")));
    setAccessibleDescription(
        foundation::localized(QStringLiteral("直接输入说明，点图片放置；⌘+ ⌘− 调字号，⌘回车完成，Esc 取消")));
}

// Text is filtered first, so text() can differ from what was passed in. Emits no contentChanged,
// so a caller lays out anew by itself.
void NoteInput::setText(const QString& text)
{
    m_text = typable(text);
    m_marked.clear();
    m_cursor = int(m_text.size());
    m_anchor = m_cursor;
    m_undo.clear();
    m_redo.clear();
    m_lastEdit = Edit::other;
    update();
}

void NoteInput::setCursorPosition(int position)
{
    setSelection(position, position);
}

// Out-of-range positions are clamped rather than refused. This repaints but does not emit
// contentChanged.
void NoteInput::setSelection(int anchor, int cursor)
{
    m_anchor = std::clamp(anchor, 0, int(m_text.size()));
    m_cursor = std::clamp(cursor, 0, int(m_text.size()));
    m_lastEdit = Edit::other; // typing after a caret move is a step of its own
    update();
}

QString NoteInput::selectedText() const
{
    const int start = std::min(m_anchor, m_cursor);
    return m_text.mid(start, std::abs(m_cursor - m_anchor));
}

void NoteInput::selectAll()
{
    setSelection(0, int(m_text.size()));
}

bool NoteInput::paste()
{
    const auto data = platform::service<platform::Clipboard>().read(QStringLiteral("text/plain"));
    const QString text = data ? typable(QString::fromUtf8(*data)) : QString();
    if (text.isEmpty()) {
        qCDebug(lcAnnotations) << "note input: nothing to paste as text";
        return false;
    }
    // Recorded as other, so a paste is an undo step of its own even in the middle of typing.
    insert(text, Edit::other);
    return true;
}

void NoteInput::copy()
{
    if (!hasSelection()) {
        return;
    }
    if (!platform::service<platform::Clipboard>().write(QStringLiteral("text/plain"), selectedText().toUtf8())) {
        qCWarning(lcAnnotations) << "note input: the selection could not be copied";
    }
}

void NoteInput::cut()
{
    if (!hasSelection()) {
        return;
    }
    // Copying comes first, because it reads the selection that the next steps remove.
    copy();
    recordEdit(Edit::other);
    removeSelection();
    changed();
}

bool NoteInput::undo()
{
    if (m_undo.isEmpty()) {
        return false;
    }
    restore(m_undo, m_redo);
    return true;
}

bool NoteInput::redo()
{
    if (m_redo.isEmpty()) {
        return false;
    }
    restore(m_redo, m_undo);
    return true;
}

// Serves undo and redo with the stacks swapped: the present state goes onto one and the last state
// of the other becomes current. The source stack must not be empty, which both callers check.
// Resetting the last edit kind makes typing after an undo start a new step.
void NoteInput::restore(QList<Snapshot>& from, QList<Snapshot>& to)
{
    to.append({m_text, m_cursor, m_anchor});
    const Snapshot kept = from.takeLast();
    m_text = kept.text;
    m_cursor = kept.cursor;
    m_anchor = kept.anchor;
    m_lastEdit = Edit::other;
    changed();
}

// Typing "abc" stores one snapshot, the empty text before "a", because "b" and "c" continue the
// run. A deletion after that is of another kind and stores "abc". Returning early leaves the redo
// stack alone, which is fine: a run can only continue when nothing was undone since it began, so
// that stack is already empty.
void NoteInput::recordEdit(Edit kind)
{
    if (kind != Edit::other && kind == m_lastEdit) {
        return;
    }
    m_undo.append({m_text, m_cursor, m_anchor});
    m_redo.clear();
    m_lastEdit = kind;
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
        // Emptied before the insertion, so that whoever reacts to the change does not see the
        // composition twice, once in the text and once as marked.
        const QString pending = std::exchange(m_marked, {});
        insert(pending);
    }
}

// The text inside this note is not used for drawing or hit testing. Each use copies the note and
// puts the typed text in its place.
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
    // With text "ab", the caret at 1 and "x" being composed, this gives "axb". The caret itself
    // stays at 1 until the composition is committed.
    shown.insert(m_cursor, m_marked);
    return shown;
}

std::optional<int> NoteInput::historyKeyStep(const QKeyEvent* event)
{
    const Qt::KeyboardModifiers m = event->modifiers();
    if (!(m & Qt::ControlModifier) || (m & (Qt::AltModifier | Qt::MetaModifier)) || event->key() != Qt::Key_Z) {
        return std::nullopt;
    }
    return (m & Qt::ShiftModifier) ? 1 : -1;
}

// Zero is a real step here, so callers must ask whether the optional holds a value and not whether
// that value is nonzero. Plus, underscore and the right parenthesis are what Shift turns the three
// keys into on a US keyboard.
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
        const bool editing = key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Cut)
            || key->matches(QKeySequence::Paste) || key->matches(QKeySequence::SelectAll) || historyKeyStep(key);
        // Accepting the override makes Qt deliver the key as an ordinary key press instead of
        // firing a shortcut. Keys without Ctrl are all claimed, since they may be typing, while an
        // unrelated Ctrl combination is left to the window.
        if (!command || enter || editing || sizeKeyStep(key, hasMarkedText())) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

// The order of the tests matters. Escape and Ctrl+Return are taken only when nothing is composed,
// then composing swallows the remaining keys, and only after that come editing commands, caret
// movement and plain characters. Ctrl+Return must be seen before plain Return, which inserts a
// line break.
void NoteInput::keyPressEvent(QKeyEvent* event)
{
    const bool composing = hasMarkedText();
    const Qt::KeyboardModifiers m = event->modifiers();
    const bool command = m & Qt::ControlModifier;
    const int key = event->key();
    if (key == Qt::Key_Escape && !composing) {
        Q_EMIT cancelled();
        return;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && command && !composing) {
        Q_EMIT finished();
        return;
    }
    if (const auto step = sizeKeyStep(event, composing)) {
        Q_EMIT fontSizeStepped(*step);
        return;
    }
    if (composing) {
        return; // the input method owns the keys while it composes
    }
    if (editingKey(event)) {
        return;
    }
    const bool extend = m & Qt::ShiftModifier;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        insert(QStringLiteral("\n"));
        return;
    case Qt::Key_Backspace:
        if (hasSelection()) {
            recordEdit(Edit::deleting);
            removeSelection();
            changed();
        } else {
            removeBefore();
        }
        return;
    case Qt::Key_Delete:
        if (hasSelection()) {
            recordEdit(Edit::deleting);
            removeSelection();
            changed();
        } else {
            removeAfter();
        }
        return;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, m_text);
        // Steps go by grapheme, so one arrow press passes a whole emoji or a letter with its
        // combining accent instead of stopping inside it.
        finder.setPosition(m_cursor);
        if (hasSelection() && !extend) {
            // An arrow collapses the selection to its side.
            const int side = key == Qt::Key_Left ? std::min(m_anchor, m_cursor) : std::max(m_anchor, m_cursor);
            moveCaret(side, false);
            return;
        }
        const qsizetype next = key == Qt::Key_Left ? finder.toPreviousBoundary() : finder.toNextBoundary();
        // The finder returns -1 at either end of the text, and the caret then stays where it is.
        if (next >= 0) {
            moveCaret(int(next), extend);
        }
        return;
    }
    // These jump to the start or end of the whole text, not of the line.
    case Qt::Key_Home:
    case Qt::Key_Up:
        moveCaret(0, extend);
        return;
    case Qt::Key_End:
    case Qt::Key_Down:
        moveCaret(int(m_text.size()), extend);
        return;
    default:
        break;
    }
    // Ignored so that a parent can handle the combination. Alt is not tested, because on some
    // keyboards it is held to type ordinary characters.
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

// Returns true once the key is recognised, even if the command had nothing to do, so that
// keyPressEvent does not go on to treat it as text.
bool NoteInput::editingKey(QKeyEvent* event)
{
    // Taken even with nothing to undo: the editor's history must not act under a note's text.
    if (const auto step = historyKeyStep(event)) {
        if (*step < 0) {
            undo();
        } else {
            redo();
        }
        return true;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
    } else if (event->matches(QKeySequence::Copy)) {
        copy();
    } else if (event->matches(QKeySequence::Cut)) {
        cut();
    } else if (event->matches(QKeySequence::Paste)) {
        paste();
    } else {
        return false;
    }
    return true;
}

void NoteInput::moveCaret(int position, bool extend)
{
    // Extending keeps the old anchor, otherwise both ends move together and the selection
    // vanishes.
    setSelection(extend ? m_anchor : position, position);
}

// Maps the point from widget to image pixels and then relative to the text rectangle. With a plain
// scale of 0.5, a click at (100, 50) is image point (200, 100), and with the text starting at
// (180, 90) the layout is asked about (20, 10). The layout holds the text without any composition,
// so the answer matches what is on screen only when nothing is being composed.
int NoteInput::positionAt(QPointF local) const
{
    NoteAnnotation shown = m_note;
    shown.text = m_text;
    const QRectF inner = shown.textRect(m_imageSize);
    const auto layout =
        NoteTextLayout::layout(shown.text, noteFont(shown.fontSize), shown.textColor, std::max(inner.width(), 1.0));
    const QPointF image = m_imageToLocal.inverted().map(local);
    return std::clamp(layout->positionAt(image - inner.topLeft()), 0, int(m_text.size()));
}

void NoteInput::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Focus comes first because unmarkText asks the input method to commit only while this widget
    // has it. The composition must be merged before positionAt measures the bare text.
    setFocus(Qt::MouseFocusReason);
    unmarkText();
    moveCaret(positionAt(event->position()), event->modifiers() & Qt::ShiftModifier);
    event->accept();
}

void NoteInput::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    // The anchor set by the press stays, so dragging grows or shrinks the selection from there.
    moveCaret(positionAt(event->position()), true);
    event->accept();
}

void NoteInput::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    // A double click selects the word under the pointer.
    const int at = positionAt(event->position());
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, m_text);
    finder.setPosition(at);
    // In "one two", position 4 already starts a word and is kept, since stepping back would land
    // before it. Position 5 steps back to 4, and position 3, the end of "one", steps back to 0.
    const bool atStart = finder.isAtBoundary() && (finder.boundaryReasons() & QTextBoundaryFinder::StartOfItem);
    const qsizetype start = atStart ? at : std::max<qsizetype>(finder.toPreviousBoundary(), 0);
    finder.setPosition(int(start));
    const qsizetype end = finder.toNextBoundary();
    setSelection(int(start), int(end < 0 ? m_text.size() : end));
    event->accept();
}

void NoteInput::inputMethodEvent(QInputMethodEvent* event)
{
    const QString before = shownText();
    const bool composing = !event->preeditString().isEmpty() || !event->commitString().isEmpty();
    // Recorded before the selection is removed. Composing over a selected "abc" stores it at the
    // first event, and the later commit continues the same typing run, so one undo brings "abc"
    // back.
    if ((composing && hasSelection()) || !typable(event->commitString()).isEmpty()) {
        recordEdit(Edit::typing);
    }
    const bool selectionGone =
        (!event->preeditString().isEmpty() || !event->commitString().isEmpty()) && removeSelection();
    // Each event carries the entire composition, so it replaces the former one, and an empty
    // string ends it.
    m_marked = event->preeditString();
    if (!event->commitString().isEmpty()) {
        const QString committed = typable(event->commitString());
        m_text.insert(m_cursor, committed);
        m_cursor += int(committed.size());
        m_anchor = m_cursor;
    }
    event->accept();
    update();
    if (selectionGone || shownText() != before || !m_marked.isEmpty()) {
        changed();
    }
}

QVariant NoteInput::inputMethodQuery(Qt::InputMethodQuery query) const
{
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle:
        // The caret rectangle is in image pixels while the input method expects widget
        // coordinates, for instance to place its candidate window.
        return m_imageToLocal.mapRect(caretRect()).toAlignedRect();
    case Qt::ImSurroundingText:
        return m_text;
    case Qt::ImCursorPosition:
        return m_cursor;
    case Qt::ImAnchorPosition:
        return m_anchor;
    case Qt::ImCurrentSelection:
        return selectedText();
    case Qt::ImHints:
        return int(Qt::ImhMultiLine | Qt::ImhNoPredictiveText);
    default:
        return QWidget::inputMethodQuery(query);
    }
}

// Neither records an undo step nor signals a change. Callers do the first before and the second
// after.
bool NoteInput::removeSelection()
{
    if (!hasSelection()) {
        return false;
    }
    const int start = std::min(m_anchor, m_cursor);
    m_text.remove(start, std::abs(m_cursor - m_anchor));
    m_cursor = m_anchor = start;
    return true;
}

void NoteInput::insert(const QString& text, Edit kind)
{
    if (text.isEmpty()) {
        return;
    }
    recordEdit(kind);
    removeSelection();
    m_text.insert(m_cursor, text);
    m_cursor += int(text.size());
    m_anchor = m_cursor;
    changed();
}

void NoteInput::removeBefore()
{
    if (m_cursor <= 0) {
        return;
    }
    // Recorded only after the check above, so Backspace at the start of the text adds no empty
    // undo step.
    recordEdit(Edit::deleting);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, m_text);
    finder.setPosition(m_cursor);
    const qsizetype start = std::max<qsizetype>(finder.toPreviousBoundary(), 0);
    m_text.remove(start, m_cursor - start);
    m_cursor = m_anchor = int(start);
    changed();
}

void NoteInput::removeAfter()
{
    if (m_cursor >= m_text.size()) {
        return;
    }
    recordEdit(Edit::deleting);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, m_text);
    finder.setPosition(m_cursor);
    const qsizetype end = finder.toNextBoundary();
    // Text after the caret goes, so the caret and the anchor need no adjusting.
    m_text.remove(m_cursor, (end < 0 ? m_text.size() : end) - m_cursor);
    changed();
}

void NoteInput::changed()
{
    update();
    Q_EMIT contentChanged();
}

QRectF NoteInput::caretRect() const
{
    NoteAnnotation shown = m_note;
    shown.text = shownText();
    const QRectF inner = shown.textRect(m_imageSize);
    const auto layout =
        NoteTextLayout::layout(shown.text, noteFont(shown.fontSize), shown.textColor, std::max(inner.width(), 1.0));
    // During a composition the caret stands behind it, so its length is added to the text
    // position. The layout has to be that of the shown text for this index to be right.
    const QRectF caret = layout->caretRect(m_cursor + int(m_marked.size()));
    return caret.translated(inner.topLeft());
}

// Draws in image pixels through the transform, in layers: the selection tint under the text, then
// the text, the composition underline and the caret on top.
void NoteInput::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setTransform(m_imageToLocal);
    NoteAnnotation shown = m_note;
    shown.text = shownText();
    // Anchor and caret index the bare text. A composition would shift the shown text against them,
    // so the tint is drawn only without one.
    if (hasSelection() && m_marked.isEmpty()) {
        const QRectF inner = shown.textRect(m_imageSize);
        const auto layout =
            NoteTextLayout::layout(shown.text, noteFont(shown.fontSize), shown.textColor, std::max(inner.width(), 1.0));
        // The selection tint reads on light and dark bubbles alike.
        const QColor tint(64, 140, 255, foundation::isDarkColor(shown.textColor) ? 90 : 150);
        for (const QRectF& r : layout->rangeRects(std::min(m_anchor, m_cursor), std::max(m_anchor, m_cursor))) {
            painter.fillRect(r.translated(inner.topLeft()), tint);
        }
    }
    shown.drawText(painter, m_imageSize);
    if (!m_marked.isEmpty()) {
        // The composition is underlined, as input methods expect.
        const QRectF inner = shown.textRect(m_imageSize);
        const auto layout =
            NoteTextLayout::layout(shown.text, noteFont(shown.fontSize), shown.textColor, std::max(inner.width(), 1.0));
        const QRectF from = layout->caretRect(m_cursor).translated(inner.topLeft());
        const QRectF to = layout->caretRect(m_cursor + int(m_marked.size())).translated(inner.topLeft());
        // One straight line can underline the composition only if it begins and ends on the same
        // text line, so a wrapped composition gets none.
        if (std::abs(from.y() - to.y()) < 0.5) {
            painter.setPen(QPen(shown.textColor, std::max(shown.fontSize / 14, 1.0)));
            painter.drawLine(QPointF(from.x(), from.bottom() - 1), QPointF(to.x(), to.bottom() - 1));
        }
    }
    if (hasFocus()) {
        const QRectF caret = caretRect();
        // The first term is one widget pixel expressed in image pixels, so the caret stays visible
        // when zoomed out. At scale 0.25 it is 4, which beats the 2 that a font size of 32 gives.
        // The floor of 0.02 keeps the division finite.
        const double width = std::max(1.0 / std::max(m_imageToLocal.m11(), 0.02), shown.fontSize / 16);
        painter.fillRect(QRectF(caret.x(), caret.y(), width, caret.height()), shown.textColor);
    }
}

// The caret is painted only with focus, so gaining or losing it needs a repaint.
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

} // namespace vq::annotations
