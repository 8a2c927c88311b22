/*
 * Holds one image's editing state, its undo and redo stacks and the image on display, and moves
 * them together. Operations that need a render do it before touching the stacks, so a failed
 * render changes nothing. After that they update the state, call setDisplayed to notify listeners,
 * and usually copy the result to the pasteboard. The state, display and card theme at entry are
 * kept beside the current ones, for reverting and for telling whether anything was edited.
 */
#include "editor/EditorDocument.h"

#include "editor/EditorLog.h"
#include "editor/EditorSettings.h"
#include "foundation/Localized.h"
#include "foundation/PirkError.h"
#include "platform/Preferences.h"
#include "platform/Services.h"

namespace vq::editor {

namespace {

// Decides whether two states count as the same edit, both for the entry check and for undo's reuse
// of the entry image.
bool sameEditing(const EditorState& a, const EditorState& b)
{
    // The source by identity; the shape presentation only serves the screen and is left out.
    return isSameImage(a.source, b.source) && a.smartRects == b.smartRects && a.smartStyle == b.smartStyle
        && a.smartMaskColor == b.smartMaskColor && a.notes == b.notes && a.watermark == b.watermark;
}

EditorOutcome failureOutcome(const QString& message)
{
    return {message, true, std::nullopt};
}

} // namespace

bool redactionStyleIsMosaic()
{
    const auto value = platform::service<platform::Preferences>().value(EditorSettings::redactionStyleKey);
    // A missing value, another type or any other text counts as not mosaic.
    return value && value->typeId() == QMetaType::QString && value->toString() == QStringLiteral("mosaic");
}

void storeRedactionStyle(MaskStyle style)
{
    platform::service<platform::Preferences>().setValue(EditorSettings::redactionStyleKey,
                                                        style == MaskStyle::mosaic ? QStringLiteral("mosaic")
                                                                                   : QStringLiteral("black"));
}

EditorDocument::EditorDocument(const QImage& image, PasteboardWriter writer,
                               const std::optional<EditorSession>& session)
    : m_pasteboardWriter(std::move(writer)), m_original(image), m_displayed(image)
{
    // A session supplies the original and the editable state beneath, while the image passed in
    // stays the one displayed.
    if (session) {
        m_original = session->original;
        m_state = session->state;
        m_cardTheme = session->cardTheme;
    } else {
        m_state.source = image;
    }
    // Taken after the session has been applied, so reverting returns to the session as it was
    // opened, not to its original image.
    m_entryState = m_state;
    m_entryDisplay = image;
    m_entryCardTheme = m_cardTheme;
}

EditorDocument::EditorDocument(const QImage& image, qint64 historyBytes, PasteboardWriter writer)
    : EditorDocument(image, std::move(writer))
{
    m_history = EditorHistoryStack(historyBytes);
    m_redoHistory = EditorHistoryStack(historyBytes);
}

void EditorDocument::pushUndo()
{
    // A new edit makes the undone steps unreachable. Call this before changing m_state, since it
    // stores the state as it is now.
    m_redoHistory.clear();
    m_history.push(m_state);
}

QImage EditorDocument::renderCurrentState() const
{
    return m_state.render();
}

void EditorDocument::setDisplayed(const QImage& image)
{
    // Compared before m_displayed is overwritten, so listeners learn whether the image really
    // differs.
    const bool changed = !isSameImage(image, m_displayed);
    m_displayed = image;
    Q_EMIT displayChanged(image, changed);
    // Repeated images are reported once. The last image is remembered even while reporting is off,
    // so showing it again later does not announce it.
    if (!m_lastShelfImage || !isSameImage(*m_lastShelfImage, image)) {
        m_lastShelfImage = image;
        if (m_reporting) {
            Q_EMIT imageChanged(image);
        }
    }
    // Sent even for an unchanged image, since the state behind it may differ. Callers here
    // therefore set the state and card theme before calling setDisplayed.
    if (m_reporting) {
        Q_EMIT sessionChanged(session());
    }
}

void EditorDocument::rebase(const QImage& image)
{
    EditorSession fresh;
    fresh.original = image;
    fresh.state.source = image;
    rebase(image, fresh);
}

void EditorDocument::rebase(const QImage& image, const EditorSession& session)
{
    m_original = session.original;
    m_state = session.state;
    m_cardTheme = session.cardTheme;
    m_entryState = m_state;
    m_entryDisplay = image;
    m_entryCardTheme = m_cardTheme;
    // Older steps belong to the previous image and cannot be applied to the new one.
    m_history.clear();
    m_redoHistory.clear();
    setDisplayed(image);
}

void EditorDocument::rebaseUnreported(const QImage& image, const std::optional<EditorSession>& session)
{
    // Silences imageChanged and sessionChanged only; displayChanged still goes out, so a view
    // follows the new image.
    m_reporting = false;
    session ? rebase(image, *session) : rebase(image);
    m_reporting = true;
}

bool EditorDocument::isAtEntryState() const
{
    return m_cardTheme == m_entryCardTheme && sameEditing(m_state, m_entryState);
}

DocumentSnapshot EditorDocument::snapshot() const
{
    return {m_state, m_displayed, m_cardTheme, m_history};
}

bool EditorDocument::unchangedSince(const DocumentSnapshot& snapshot) const
{
    const EditorState& then = snapshot.state;
    // The history depth is compared as well, so a step pushed since the snapshot can count as a
    // change even when the values end up equal.
    return isSameImage(m_state.source, then.source) && m_state.notes == then.notes
        && m_state.smartRects == then.smartRects && m_state.smartStyle == then.smartStyle
        && m_state.smartMaskColor == then.smartMaskColor && m_cardTheme == snapshot.cardTheme
        && m_history.size() == snapshot.history.size();
}

void EditorDocument::restore(const DocumentSnapshot& snapshot)
{
    m_history = snapshot.history;
    // The redo steps followed from the state being replaced, so they go.
    m_redoHistory.clear();
    m_state = snapshot.state;
    m_cardTheme = snapshot.cardTheme;
    Q_EMIT historyStepped();
    setDisplayed(snapshot.displayed);
}

void EditorDocument::adopt(const EditorState& entry)
{
    m_state = entry;
    // When enabled, stepping through history also brings back the mask colour and stored style
    // that were in use at that step.
    if (m_restoresMaskStyle) {
        m_maskColor = entry.smartMaskColor;
        storeRedactionStyle(entry.smartStyle);
    }
    Q_EMIT historyStepped();
}

void EditorDocument::copyToPasteboard(const QImage& image) const
{
    if (m_pasteboardWriter) {
        // An error from the writer passes through to the caller here, whereas copyDisplayed turns
        // a PirkError into a message.
        m_pasteboardWriter(image);
    }
}

std::optional<QString> EditorDocument::copyDisplayed()
{
    if (!m_pasteboardWriter) {
        // No value means no error, so a document without a writer counts as a successful copy.
        return std::nullopt;
    }
    try {
        m_pasteboardWriter(m_displayed);
    } catch (const foundation::PirkError& error) {
        return error.message();
    }
    return std::nullopt;
}

std::optional<EditorOutcome> EditorDocument::undo()
{
    if (m_busy) {
        return std::nullopt;
    }
    // Leaving the card preview is a step of its own: it shows the flat render and takes nothing
    // from the history, so the next undo reverts the last edit.
    if (m_cardTheme != CardTheme::none) {
        QImage flat;
        try {
            flat = renderCurrentState();
        } catch (const foundation::PirkError& error) {
            return failureOutcome(error.message());
        }
        m_cardTheme = CardTheme::none;
        setDisplayed(flat);
        copyDisplayed();
        return EditorOutcome{foundation::localized(QStringLiteral("已退出卡片预览")), false, std::nullopt};
    }
    if (m_history.isEmpty()) {
        return std::nullopt;
    }
    // Render the entry before anything moves: a failed render leaves stacks and state alone.
    const EditorState entry = m_history.newest(m_state.source);
    if (entry.source.isNull()) {
        return failureOutcome(foundation::localized(QStringLiteral("图片过大或无法分配内存")));
    }
    QImage image;
    // Going back to the starting point reuses the kept entry image, which avoids a render. The
    // card theme is none by this point, so this applies only when editing also began without a
    // card.
    if (m_cardTheme == m_entryCardTheme && sameEditing(entry, m_entryState)) {
        image = m_entryDisplay;
    } else {
        try {
            image = entry.render();
        } catch (const foundation::PirkError& error) {
            return failureOutcome(error.message());
        }
    }
    m_history.dropNewest(entry);
    // Must precede adopt, which overwrites the state that redo needs.
    m_redoHistory.push(m_state);
    adopt(entry);
    setDisplayed(image);
    // The undo is already complete here; a failed copy changes the outcome reported but does not
    // roll the step back.
    if (const auto copyError = copyDisplayed()) {
        return failureOutcome(*copyError);
    }
    return EditorOutcome{foundation::localized(QStringLiteral("已撤销一步")), false, foundation::FeedbackEvent::undo};
}

std::optional<EditorOutcome> EditorDocument::redo()
{
    if (m_busy || m_redoHistory.isEmpty()) {
        return std::nullopt;
    }
    QImage image;
    try {
        // Renders the newest entry while it is still on the stack, so a failure leaves it there
        // for another try.
        image = m_redoHistory.entries().last().render();
    } catch (const foundation::PirkError& error) {
        return failureOutcome(error.message());
    }
    EditorState restored = m_redoHistory.takeNewest();
    // Pushed directly, because pushUndo would clear the redo steps that remain.
    m_history.push(m_state);
    m_cardTheme = CardTheme::none;
    adopt(restored);
    setDisplayed(image);
    if (const auto copyError = copyDisplayed()) {
        return failureOutcome(*copyError);
    }
    return EditorOutcome{foundation::localized(QStringLiteral("已重做一步")), false, foundation::FeedbackEvent::redo};
}

std::optional<EditorOutcome> EditorDocument::revertAll()
{
    // With no history there may still be a card theme to revert, so both are checked.
    if (m_busy || (m_history.isEmpty() && m_cardTheme == m_entryCardTheme)) {
        return std::nullopt;
    }
    m_history.clear();
    m_redoHistory.clear();
    adopt(m_entryState);
    m_cardTheme = m_entryCardTheme;
    // Uses the kept entry image, so no render can fail after the stacks have been emptied.
    setDisplayed(m_entryDisplay);
    if (copyDisplayed()) {
        return failureOutcome(foundation::localized(QStringLiteral("已全部撤销，复制失败，可点复制重试")));
    }
    return EditorOutcome{foundation::localized(QStringLiteral("已全部撤销 · 恢复本次编辑前")), false,
                         foundation::FeedbackEvent::undo};
}

std::optional<EditorOutcome> EditorDocument::restoreOriginal()
{
    if (m_busy) {
        return std::nullopt;
    }
    // Stores the state first, so restoring the original can itself be undone.
    pushUndo();
    m_state.source = m_original;
    m_state.smartRects.clear();
    m_state.notes.clear();
    m_state.shapePresentation.reset();
    m_state.watermark.reset();
    Q_EMIT historyStepped();
    m_cardTheme = CardTheme::none;
    // With rectangles, notes, shapes and watermark gone, the source is shown directly without a
    // render.
    setDisplayed(m_state.source);
    if (const auto copyError = copyDisplayed()) {
        qCWarning(lcEditor) << "restoring the original: the copy failed:" << *copyError;
    }
    return EditorOutcome{foundation::localized(QStringLiteral("已恢复未打码的原图")), false,
                         foundation::FeedbackEvent::undo};
}

std::optional<EditorOutcome> EditorDocument::commit(const EditorState& changed, bool* committed, bool keepCoveredOnly,
                                                    const QList<QRect>& changedWithin)
{
    // Cleared first and set once the state has been replaced. A failed render thus leaves it
    // false, while a failed copy returns a failure with it true, which lets the caller tell the
    // two apart.
    if (committed) {
        *committed = false;
    }
    QImage image;
    try {
        image = changed.render();
    } catch (const foundation::PirkError& error) {
        return failureOutcome(error.message());
    }
    // The document holds the original and entry images anyway, so a step using either is pushed
    // whole at no extra pixel cost. Other sources go through pushCovered, along with the new
    // source and the changed areas.
    if (keepCoveredOnly && !isSameImage(m_state.source, m_original)
        && !isSameImage(m_state.source, m_entryState.source)) {
        // This branch bypasses pushUndo, so it has to drop the redo steps itself.
        m_redoHistory.clear();
        m_history.pushCovered(m_state, changed.source, changedWithin);
    } else {
        pushUndo();
    }
    m_state = changed;
    if (committed) {
        *committed = true;
    }
    m_cardTheme = CardTheme::none;
    setDisplayed(image);
    if (const auto copyError = copyDisplayed()) {
        return failureOutcome(*copyError);
    }
    return std::nullopt;
}

std::optional<EditorOutcome> EditorDocument::commit(const EditorState& changed, const QImage& flat, bool pushUndo)
{
    if (pushUndo) {
        // The parameter hides the method of the same name, hence this->. When it is false, no step
        // is added and the redo stack is left alone.
        this->pushUndo();
    }
    m_state = changed;
    m_cardTheme = CardTheme::none;
    // The caller supplies the finished image, so unlike the other commit this one has no render
    // that can fail.
    setDisplayed(flat);
    if (const auto copyError = copyDisplayed()) {
        return failureOutcome(*copyError);
    }
    return std::nullopt;
}

} // namespace vq::editor
