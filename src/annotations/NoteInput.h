#pragma once

#include "annotations/NoteAnnotation.h"

#include <QTransform>
#include <QWidget>

#include <functional>

namespace vq::annotations {

// The note's text being typed: a plain-text editor that draws its text exactly as the finished
// note draws it (same layout, same place), with the caret and an input method's composition.
// Ctrl stands for Command in the size keys and in Ctrl+Return.
class NoteInput : public QWidget {
    Q_OBJECT
public:
    explicit NoteInput(QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    // Replaces the text, the caret at its end, the composition dropped; the typing's undo steps
    // are forgotten.
    void setText(const QString& text);
    // The input method's composition, not yet part of the text.
    const QString& markedText() const { return m_marked; }
    bool hasMarkedText() const { return !m_marked.isEmpty(); }
    // Takes the composition into the text (asks the input method to commit it first).
    void unmarkText();
    int cursorPosition() const { return m_cursor; }
    // Moves the caret there and drops the selection.
    void setCursorPosition(int position);

    // The selection runs from the anchor to the caret; typing, a paste or a deletion replaces it.
    int anchorPosition() const { return m_anchor; }
    void setSelection(int anchor, int cursor);
    bool hasSelection() const { return m_anchor != m_cursor; }
    QString selectedText() const;
    void selectAll();

    // The clipboard's plain text at the caret, in place of the selection; line breaks kept,
    // other control characters dropped. Anything but text (an image) is not taken. Returns
    // whether text was inserted.
    bool paste();
    // The selection as plain text on the clipboard; cut also removes it.
    void copy();
    void cut();

    // Ctrl+Z and Ctrl+Shift+Z inside the note: a run of typing, a paste, a cut or a run of
    // deletions is one step. Returns whether there was a step to take.
    bool undo();
    bool redo();
    bool canUndo() const { return !m_undo.isEmpty(); }
    bool canRedo() const { return !m_redo.isEmpty(); }

    // The note whose text this is, its image's size and how image pixels map into this widget.
    void setPresentation(const NoteAnnotation& note, QSizeF imageSize, const QTransform& imageToLocal);
    // The text shown: the text with the composition at the caret.
    QString shownText() const;

    // The size keys: Ctrl with "=", "+", "-" or "0" (Shift allowed, Alt and Meta not), while
    // nothing is composed. Returns the step (+1, -1, 0) when the key is one.
    static std::optional<int> sizeKeyStep(const QKeyEvent* event, bool composing);
    // Ctrl+Z (-1: undo) or Ctrl+Shift+Z (+1: redo), Alt and Meta not held.
    static std::optional<int> historyKeyStep(const QKeyEvent* event);

Q_SIGNALS:
    // Ctrl+Return: the note is done.
    void finished();
    // Escape.
    void cancelled();
    // The text, the composition or the caret changed.
    void contentChanged();
    // A size key: +1, -1 or 0 (back to the default size).
    void fontSizeStepped(int step);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // What a change to the text was, so that runs of one kind undo as one step.
    enum class Edit : quint8 { other, typing, deleting };
    struct Snapshot {
        QString text;
        int cursor = 0;
        int anchor = 0;
    };

    bool editingKey(QKeyEvent* event);
    // Called before the text changes: keeps the text as it was unless this continues a run.
    void recordEdit(Edit kind);
    void restore(QList<Snapshot>& from, QList<Snapshot>& to);
    void moveCaret(int position, bool extend);
    int positionAt(QPointF local) const;
    bool removeSelection();
    void insert(const QString& text, Edit kind = Edit::typing);
    void removeBefore();
    void removeAfter();
    void changed();
    QRectF caretRect() const; // image pixels

    QString m_text;
    QString m_marked;
    int m_cursor = 0;
    int m_anchor = 0;
    QList<Snapshot> m_undo;
    QList<Snapshot> m_redo;
    Edit m_lastEdit = Edit::other;
    NoteAnnotation m_note;
    QSizeF m_imageSize;
    QTransform m_imageToLocal;
};

} // namespace vq::annotations
