#include "support/feedback/FeedbackMessageTextView.h"

#include <QKeyEvent>

namespace vq::support {

void FeedbackMessageTextView::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Paste) && pastedImages()) {
        event->accept();
        return;
    }
    // Keeps the paste that follows from asking a second time.
    m_pasting = event->matches(QKeySequence::Paste);
    QPlainTextEdit::keyPressEvent(event);
    m_pasting = false;
}

void FeedbackMessageTextView::insertFromMimeData(const QMimeData* source)
{
    // The context menu's paste arrives here without a key press.
    if (!m_pasting && pastedImages()) {
        return;
    }
    QPlainTextEdit::insertFromMimeData(source);
}

} // namespace vq::support
