#include "annotations/NoteInteraction.h"

#include "annotations/AnnotationsLog.h"
#include "annotations/NoteCanvasHost.h"
#include "annotations/NoteFontSize.h"
#include "annotations/NoteHandles.h"
#include "annotations/NoteInput.h"
#include "annotations/NotePresets.h"
#include "annotations/NotePreview.h"
#include "annotations/NoteSettings.h"
#include "annotations/NoteStore.h"
#include "foundation/AppFeedback.h"
#include "foundation/HexColor.h"
#include "foundation/Localized.h"
#include "platform/Preferences.h"
#include "platform/Services.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace vq {

namespace {

// A new note follows the pointer with its top-left corner this far right of and below it.
constexpr double kFollowOffset = 10;
// Hover movements shorter than this (image pixels) are not processed.
constexpr double kHoverStep = 0.25;
// Window points a press must travel to pull a leader out of a note being placed, and to turn a
// press on empty space into aiming the selected note.
constexpr double kPlacingPull = 6;
constexpr double kPendingAim = 4;
// A note text holds at most this many characters (as a person counts them).
constexpr int kMaximumCharacters = 2000;

int perceivedCharacters(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() >= 0) {
        ++count;
    }
    return count;
}

double distance(QPointF a, QPointF b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

double baseSize(QSizeF image)
{
    return noteBaseFontSize(image.width(), image.height());
}

} // namespace

NoteInteraction::NoteInteraction(NoteCanvasHost* host, QObject* parent)
    : QObject(parent), m_host(host), m_preview(new NotePreview), m_decoration(new NoteDecoration)
{
    readDefaults();
    m_preview->hide();
    m_decoration->hide();
    connect(m_preview, &NotePreview::inputChanged, this, &NoteInteraction::textDidChange);
    NoteInput* input = m_preview->input();
    connect(input, &NoteInput::finished, this, [this] { finishDraft(); });
    connect(input, &NoteInput::cancelled, this, &NoteInteraction::cancelDraft);
    connect(input, &NoteInput::fontSizeStepped, this, &NoteInteraction::stepFontSize);
}

NoteInteraction::~NoteInteraction()
{
    // The views live in the host's widget tree once parented; unparented ones are ours.
    if (m_preview && !m_preview->parent()) {
        delete m_preview.data();
    }
    if (m_decoration && !m_decoration->parent()) {
        delete m_decoration.data();
    }
}

void NoteInteraction::readDefaults()
{
    const auto& preferences = platform::service<platform::Preferences>();
    m_fontScale = readNoteFontScale(preferences);
    m_textColor = readNoteTextColor(preferences);
}

QSizeF NoteInteraction::imageSize() const
{
    return m_host ? m_host->imageSize() : QSizeF(0, 0);
}

double NoteInteraction::viewScale() const
{
    if (!m_host) {
        return 1;
    }
    const double s = m_host->viewScale();
    return std::isfinite(s) ? std::max(s, 0.02) : 1.0;
}

void NoteInteraction::hint(const char* key, int tone)
{
    Q_EMIT hintPosted(localized(QString::fromUtf8(key)), tone);
}

QList<NoteAnnotation> NoteInteraction::notes() const
{
    return m_store ? m_store->notes() : QList<NoteAnnotation>();
}

bool NoteInteraction::storeNote(const NoteAnnotation& note)
{
    return m_store ? m_store->storeNote(note) : true;
}

bool NoteInteraction::deleteNote(const QUuid& id)
{
    return m_store ? m_store->deleteNote(id) : true;
}

void NoteInteraction::clearHover()
{
    m_hoverPointer.reset();
    m_handleHovered = false;
    m_tipHovered = false;
    m_bodyHovered = false;
}

void NoteInteraction::focusInput()
{
    if (m_host && m_preview) {
        m_host->focusInput(m_preview->input());
    }
}

void NoteInteraction::focusCanvas()
{
    if (m_host) {
        m_host->focusCanvas();
    }
}

void NoteInteraction::updateHoverTracking()
{
    if (m_host) {
        m_host->updateHoverTracking();
    }
}

void NoteInteraction::invalidateCursor()
{
    if (m_host) {
        m_host->invalidateCursor();
    }
}

std::optional<NoteAnnotation> NoteInteraction::noteWithID(const QUuid& id) const
{
    for (const NoteAnnotation& note : notes()) {
        if (note.id == id) {
            return note;
        }
    }
    return std::nullopt;
}

std::optional<NoteAnnotation> NoteInteraction::selectedNote() const
{
    return m_selectedID ? noteWithID(*m_selectedID) : std::nullopt;
}

void NoteInteraction::setEnabled(bool enabled)
{
    m_enabled = enabled;
    if (!enabled) {
        cancelDraft();
        m_selectedID.reset();
        clearHover();
        m_pendingPointing.reset();
        m_placingOrigin.reset();
    }
    updateHoverTracking();
    refreshDecoration();
    Q_EMIT displayChanged();
}

void NoteInteraction::beginDraft(const QColor& leaderColor)
{
    if (!m_enabled || !m_host) {
        return;
    }
    cancelDraft();
    m_selectedID.reset();
    const QSizeF image = imageSize();
    const double W = image.width();
    const double H = image.height();
    if (W < 32 || H < 24) {
        hint(textKey("图片太小，无法放下注释"), 3);
        return;
    }
    readDefaults();
    double size = noteFontSize(W, H, m_fontScale);
    QPointF position(W / 2, H / 2);
    if (const auto pointer = m_host->pointerImagePoint()) {
        if (containsHalfOpen(QRectF(0, 0, W, H), *pointer)) {
            position = *pointer;
        }
    }
    NoteAnnotation note;
    note.id = QUuid::createUuid();
    note.origin = position;
    note.fontSize = size;
    note.leaderColor = leaderColor;
    note.textColor = m_textColor;
    if (note.bubbleSize(W).height() > H - 12) {
        size = baseSize(image);
        note.fontSize = size;
    }
    if (note.bubbleSize(W).height() > H - 12) {
        hint(textKey("图片太小，无法完整放下注释"), 3);
        return;
    }
    m_draft = note;
    m_mode = Mode::typing;
    m_hasStartedTyping = false;
    m_preview->input()->setText(QString());
    m_preview->setPermitsMouseInput(false);
    layoutPreview();
    focusInput();
    updateHoverTracking();
    Q_EMIT fontSizeChanged(currentFontScale(), size);
    hint(textKey("直接输入，单击放置 · 按住拖动可顺手拉出箭头"), 1);
}

void NoteInteraction::beginEditInPlace(const NoteAnnotation& note)
{
    cancelDraft();
    m_original = note;
    m_draft = note;
    m_selectedID = note.id;
    m_mode = Mode::editing;
    m_hasStartedTyping = false;
    Q_EMIT noteExcluded(note.id);
    m_preview->input()->setText(note.text);
    m_preview->setPermitsMouseInput(true);
    layoutPreview();
    focusInput();
    m_preview->input()->setCursorPosition(int(m_preview->input()->text().size()));
    updateHoverTracking();
    Q_EMIT fontSizeChanged(currentFontScale(), note.fontSize);
    hint(textKey("直接改字 · ⌘回车完成"), 1);
}

void NoteInteraction::textDidChange()
{
    if (m_mode != Mode::typing && m_mode != Mode::editing) {
        return;
    }
    const QString text = m_preview->input()->text();
    const bool changed = !m_draft || m_draft->text != text;
    if (m_draft) {
        m_draft->text = text;
    }
    if (!m_hasStartedTyping && (!text.isEmpty() || m_preview->input()->hasMarkedText())) {
        m_hasStartedTyping = true;
        Q_EMIT typingStarted();
    }
    // The composition changes the bubble's size as well as the text.
    if (changed || m_preview->input()->hasMarkedText()) {
        layoutPreview();
    }
}

void NoteInteraction::layoutPreview()
{
    if (!m_draft) {
        return;
    }
    const QSizeF image = imageSize();
    if (m_mode == Mode::typing && m_host) {
        const double inset = 4 / viewScale();
        const QRectF visible = m_host->visibleImageRect()
                                   .intersected(QRectF(QPointF(0, 0), image))
                                   .adjusted(inset, inset, -inset, -inset);
        NoteAnnotation measured = *m_draft;
        measured.text = m_preview->input()->shownText();
        const QRectF body = measured.bodyRect(image);
        if (visible.isValid() && body.width() <= visible.width() && body.height() <= visible.height()) {
            m_draft->origin = QPointF(
                std::max(visible.left(), std::min(body.left(), visible.right() - body.width())),
                std::max(visible.top(), std::min(body.top(), visible.bottom() - body.height())));
        }
    }
    if (m_host) {
        NoteAnnotation shown = *m_draft;
        shown.text = m_preview->input()->shownText();
        m_preview->configure(shown, image, m_host->imageToView());
    }
    m_preview->show();
    m_preview->raise();
    refreshDecoration();
    Q_EMIT displayChanged();
}

void NoteInteraction::refreshDecoration()
{
    if (!m_host || !m_decoration) {
        return;
    }
    const QSizeF image = imageSize();
    const double scale = viewScale();
    NoteDecorationState state;
    state.imageSize = image;
    state.viewScale = scale;
    state.note = m_draft ? m_draft : selectedNote();
    if (state.note && m_draft) {
        // The leader of the bubble being typed follows what the bubble shows.
        state.note->text = m_preview->input()->shownText();
    }
    state.drawConnector = m_draft.has_value();
    state.drawBorder = m_mode == Mode::idle;
    const NoteHandleSpace space{image.width(), image.height(), scale};
    if (m_mode == Mode::idle && !m_tipHovered && state.note) {
        state.handle = noteEdgeDotRect(*state.note, m_hoverPointer, space);
    }
    state.handleHovered = m_mode == Mode::idle && m_handleHovered;
    if ((m_mode == Mode::idle || m_mode == Mode::aiming) && state.note && state.note->tip
        && !containsHalfOpen(state.note->bodyRect(image), *state.note->tip)) {
        const double r = std::clamp(state.note->fontSize * scale * 0.048 + 2.2, 2.7, 4.6);
        const double e = r / scale;
        state.tipHandle = QRectF(state.note->tip->x() - e, state.note->tip->y() - e, 2 * e, 2 * e);
    }
    state.tipHovered = m_mode == Mode::aiming || (m_mode == Mode::idle && m_tipHovered);
    if (auto* parent = m_decoration->parentWidget()) {
        m_decoration->setGeometry(parent->rect());
    }
    m_decoration->setState(state, m_host->imageToView());
    m_decoration->setVisible(m_enabled && state.note.has_value());
}

bool NoteInteraction::finishDraft()
{
    if (!m_draft) {
        return true;
    }
    NoteAnnotation note = *m_draft;
    NoteInput* input = m_preview->input();
    if (m_mode == Mode::typing || m_mode == Mode::editing) {
        input->unmarkText();
        note.text = input->text();
    }
    note.text = note.text.trimmed();
    const QSizeF image = imageSize();
    if (perceivedCharacters(note.text) > kMaximumCharacters || note.bubbleSize(image.width()).height() > image.height() - 4) {
        hint(textKey("说明太长，请缩短后再放置"), 3);
        return false;
    }
    const bool remove = note.text.isEmpty() && m_original.has_value();
    const bool blank = note.text.isEmpty() && !m_original;
    if (note.tip && containsHalfOpen(note.bodyRect(image), *note.tip)) {
        note.tip.reset();
    }
    const bool unchanged = m_original && note == *m_original;
    const std::optional<NoteAnnotation> keptOriginal = m_original;
    const Mode keptMode = m_mode;
    m_mode = Mode::idle;
    m_draft.reset();
    m_preview->hide();
    m_original.reset();
    m_dragStart.reset();
    m_placingOrigin.reset();
    m_pendingPointing.reset();
    m_lastPointer.reset();
    clearHover();
    focusCanvas();

    bool accepted = true;
    if (remove) {
        m_selectedID.reset();
        accepted = deleteNote(note.id);
    } else if (blank || unchanged) {
        Q_EMIT noteRestored();
    } else {
        note.origin = note.bodyRect(image).topLeft();
        m_selectedID = note.id;
        accepted = storeNote(note);
    }
    if (!accepted) {
        m_original = keptOriginal;
        m_draft = note;
        m_mode = keptMode == Mode::editing ? Mode::editing : Mode::typing;
        input->setText(note.text);
        m_preview->setPermitsMouseInput(m_mode == Mode::editing);
        layoutPreview();
        focusInput();
        updateHoverTracking();
        return false;
    }
    updateHoverTracking();
    refreshDecoration();
    Q_EMIT displayChanged();
    invalidateCursor();
    return true;
}

void NoteInteraction::cancelDraft()
{
    const bool hadDraft = m_draft.has_value();
    m_lastPointer.reset();
    m_mode = Mode::idle;
    m_draft.reset();
    m_original.reset();
    m_dragStart.reset();
    m_placingOrigin.reset();
    m_pendingPointing.reset();
    clearHover();
    if (m_preview) {
        m_preview->hide();
    }
    if (hadDraft) {
        Q_EMIT noteRestored();
        focusCanvas();
    }
    updateHoverTracking();
    refreshDecoration();
    Q_EMIT displayChanged();
    invalidateCursor();
}

void NoteInteraction::confirmFromPill()
{
    if (m_mode == Mode::typing || m_mode == Mode::placing || m_mode == Mode::editing) {
        if (!finishDraft()) {
            return;
        }
    }
    if (!m_selectedID) {
        return;
    }
    m_selectedID.reset();
    clearHover();
    m_pendingPointing.reset();
    updateHoverTracking();
    refreshDecoration();
    Q_EMIT displayChanged();
    invalidateCursor();
    AppFeedback::shared().play(FeedbackEvent::adjust);
    hint(textKey("注释已确认"), 2);
}

void NoteInteraction::cancelOrDeleteFromPill()
{
    if (m_mode == Mode::typing || m_mode == Mode::placing || m_mode == Mode::editing) {
        cancelDraft();
        AppFeedback::shared().play(FeedbackEvent::undo);
        hint(textKey("已取消这条注释的修改"), 3);
        return;
    }
    if (!m_selectedID) {
        return;
    }
    deleteSelected();
    invalidateCursor();
}

void NoteInteraction::deleteSelected()
{
    const QUuid id = *m_selectedID;
    m_selectedID.reset();
    clearHover();
    m_pendingPointing.reset();
    deleteNote(id);
    updateHoverTracking();
    refreshDecoration();
    Q_EMIT displayChanged();
}

std::optional<std::pair<NoteAnnotation, bool>> NoteInteraction::pillTarget() const
{
    if (!m_enabled) {
        return std::nullopt;
    }
    if (m_mode == Mode::editing && m_draft) {
        NoteAnnotation shown = *m_draft;
        shown.text = m_preview->input()->shownText();
        return std::make_pair(shown, true);
    }
    if (m_mode == Mode::idle) {
        if (const auto selected = selectedNote()) {
            return std::make_pair(*selected, false);
        }
    }
    return std::nullopt;
}

bool NoteInteraction::hasPrintableCharacters(const QString& text)
{
    for (const uint c : text.toUcs4()) {
        if (c >= 32 && c != 127 && !(c >= 0xF700 && c <= 0xF8FF)) {
            return true;
        }
    }
    return false;
}

bool NoteInteraction::handleKey(QKeyEvent* event, bool typeToStart)
{
    const int key = event->key();
    const Qt::KeyboardModifiers m = event->modifiers();
    const bool command = m & Qt::ControlModifier;
    const bool control = m & Qt::MetaModifier;
    const bool option = m & Qt::AltModifier;
    if (key == Qt::Key_Escape) {
        if (m_mode == Mode::idle) {
            return false;
        }
        cancelDraft();
        hint(textKey("已取消这条注释的修改"), 3);
        return true;
    }
    const bool selectionKeys = m_mode == Mode::idle && m_enabled && m_selectedID.has_value();
    if (selectionKeys && (key == Qt::Key_Backspace || key == Qt::Key_Delete)) {
        deleteSelected();
        return true;
    }
    if (selectionKeys && command && !control && !option) {
        if (const auto step = NoteInput::sizeKeyStep(event, false)) {
            if (*step == 0) {
                setFontScale(1);
            } else {
                stepFontSize(*step);
            }
            return true;
        }
    }
    const bool blocked = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab || key == Qt::Key_Backtab
        || key == Qt::Key_Backspace || key == Qt::Key_Delete;
    if (m_mode == Mode::idle && typeToStart && !command && !control && !option && !blocked
        && hasPrintableCharacters(event->text())) {
        beginDraft(m_host ? m_host->ink() : QColor(255, 59, 48));
        if (m_mode == Mode::typing) {
            // The key that started the note is its first character.
            QKeyEvent again(event->type(), event->key(), event->modifiers(), event->nativeScanCode(),
                            event->nativeVirtualKey(), event->nativeModifiers(), event->text(),
                            event->isAutoRepeat(), ushort(event->count()));
            QCoreApplication::sendEvent(m_preview->input(), &again);
        }
        return true;
    }
    return false;
}

// Font size and colours.

double NoteInteraction::currentFontSize() const
{
    if (m_draft) {
        return m_draft->fontSize;
    }
    if (const auto selected = selectedNote()) {
        return selected->fontSize;
    }
    const QSizeF image = imageSize();
    return noteFontSize(image.width(), image.height(), m_fontScale);
}

double NoteInteraction::currentFontScale() const
{
    std::optional<double> size;
    if (m_draft) {
        size = m_draft->fontSize;
    } else if (const auto selected = selectedNote()) {
        size = selected->fontSize;
    }
    if (!size) {
        return m_fontScale;
    }
    return clampNoteFontScale(*size / baseSize(imageSize()));
}

void NoteInteraction::setFontScale(double scale)
{
    m_fontScale = clampNoteFontScale(scale);
    saveNoteFontScale(platform::service<platform::Preferences>(), m_fontScale);
    const QSizeF image = imageSize();
    applyFontSize(noteFontSize(image.width(), image.height(), m_fontScale));
}

void NoteInteraction::stepFontSize(int direction)
{
    if (direction == 0) {
        setFontScale(1);
        return;
    }
    const QSizeF image = imageSize();
    const double size = steppedNoteFontSize(currentFontSize(), direction, image.width(), image.height());
    m_fontScale = clampNoteFontScale(size / baseSize(image));
    saveNoteFontScale(platform::service<platform::Preferences>(), m_fontScale);
    applyFontSize(size);
}

void NoteInteraction::applyFontSize(double size)
{
    auto& feedback = AppFeedback::shared();
    const quint64 before = feedback.playRequestCount();
    const QSizeF image = imageSize();
    const double W = image.width();
    const double H = image.height();
    if (m_draft) {
        NoteAnnotation measured = *m_draft;
        measured.text = m_preview->input()->shownText();
        measured.fontSize = size;
        if (H > 16 && measured.bubbleSize(W).height() > H - 6) {
            while (size > 10) {
                size -= 2;
                measured.fontSize = size;
                if (measured.bubbleSize(W).height() <= H - 6) {
                    break;
                }
            }
        }
        m_draft->fontSize = size;
        m_draft->origin = measured.bodyRect(image).topLeft();
        layoutPreview();
        focusInput();
    } else if (auto selected = selectedNote()) {
        selected->fontSize = size;
        if (H > 16 && selected->bubbleSize(W).height() > H - 6) {
            feedback.play(FeedbackEvent::failure);
            hint(textKey("当前注释文字较长，无法再放大字号"), 3);
            return;
        }
        selected->origin = selected->bodyRect(image).topLeft();
        storeNote(*selected);
        refreshDecoration();
        Q_EMIT displayChanged();
    }
    Q_EMIT fontSizeChanged(currentFontScale(), size);
    if (feedback.playRequestCount() == before) {
        feedback.play(FeedbackEvent::adjust);
    }
}

QColor NoteInteraction::currentTextColor() const
{
    if (m_draft) {
        return m_draft->textColor;
    }
    if (const auto selected = selectedNote()) {
        return selected->textColor;
    }
    return m_textColor;
}

void NoteInteraction::setTextColor(const QColor& colour, bool quiet)
{
    auto& feedback = AppFeedback::shared();
    const quint64 before = feedback.playRequestCount();
    m_textColor = colour;
    saveNoteTextColor(colour, platform::service<platform::Preferences>());
    if (m_draft) {
        m_draft->textColor = colour;
        layoutPreview();
        if (!quiet) {
            focusInput();
        }
    } else if (auto selected = selectedNote()) {
        selected->textColor = colour;
        storeNote(*selected);
        refreshDecoration();
        Q_EMIT displayChanged();
    }
    if (!quiet && feedback.playRequestCount() == before) {
        feedback.play(FeedbackEvent::adjust);
    }
}

void NoteInteraction::cycleTextColor()
{
    setTextColor(nextNoteTextColor(currentTextColor()), false);
}

void NoteInteraction::setLeaderColor(const QColor& colour)
{
    if (m_draft) {
        m_draft->leaderColor = colour;
        layoutPreview();
        focusInput();
    } else if (auto selected = selectedNote()) {
        selected->leaderColor = colour;
        storeNote(*selected);
        refreshDecoration();
        Q_EMIT displayChanged();
    }
    hint(textKey("指示线颜色已切换"), 2);
}

// Pointer gestures.

void NoteInteraction::pointerMoved(QPointF p)
{
    const QSizeF image = imageSize();
    if (m_mode == Mode::typing) {
        if (!m_draft || !m_enabled || (m_lastPointer && *m_lastPointer == p)) {
            return;
        }
        m_lastPointer = p;
        m_draft->origin = p + QPointF(kFollowOffset, kFollowOffset);
        NoteAnnotation measured = *m_draft;
        measured.text = m_preview->input()->shownText();
        m_draft->origin = measured.bodyRect(image).topLeft();
        layoutPreview();
        return;
    }
    if (m_mode != Mode::idle || !m_enabled) {
        return;
    }
    const auto selected = selectedNote();
    if (!selected) {
        return;
    }
    if (image.width() <= 0 || image.height() <= 0 || p.x() < 0 || p.y() < 0 || p.x() > image.width()
        || p.y() > image.height()) {
        return;
    }
    if (m_hoverPointer && distance(*m_hoverPointer, p) < kHoverStep) {
        return;
    }
    m_hoverPointer = p;
    const NoteHandleSpace space{image.width(), image.height(), viewScale()};
    const QRectF dot = noteEdgeDotRect(*selected, p, space);
    const bool tip = noteHitTip(*selected, p, space);
    const bool edge = !tip && noteHitEdgeDot(*selected, p, dot, space);
    const bool body = !tip && !edge && containsHalfOpen(selected->bodyRect(image), p);
    const bool changed = tip != m_tipHovered || edge != m_handleHovered || body != m_bodyHovered;
    m_tipHovered = tip;
    m_handleHovered = edge;
    m_bodyHovered = body;
    refreshDecoration();
    Q_EMIT displayChanged();
    if (changed) {
        invalidateCursor();
    }
}

void NoteInteraction::pointerExited()
{
    if (!m_hoverPointer && !m_handleHovered && !m_tipHovered && !m_bodyHovered) {
        return;
    }
    clearHover();
    refreshDecoration();
    Q_EMIT displayChanged();
    invalidateCursor();
}

bool NoteInteraction::needsPointerTracking() const
{
    return m_mode == Mode::typing || (m_mode == Mode::idle && m_enabled && m_selectedID.has_value());
}

std::optional<Qt::CursorShape> NoteInteraction::cursor() const
{
    switch (m_mode) {
    case Mode::placing:
    case Mode::aiming:
        return Qt::CrossCursor;
    case Mode::moving:
        return Qt::ClosedHandCursor;
    case Mode::idle:
        if (m_enabled && m_selectedID) {
            if (m_tipHovered || m_handleHovered) {
                return Qt::PointingHandCursor;
            }
            if (m_bodyHovered) {
                return Qt::OpenHandCursor;
            }
        }
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

void NoteInteraction::deselect()
{
    m_selectedID.reset();
    clearHover();
    updateHoverTracking();
    refreshDecoration();
    Q_EMIT displayChanged();
}

void NoteInteraction::removeLeader(const NoteAnnotation& note)
{
    NoteAnnotation bare = note;
    bare.tip.reset();
    storeNote(bare);
    m_tipHovered = false;
    refreshDecoration();
    Q_EMIT displayChanged();
    hint(textKey("已移除指示箭头"), 3);
}

void NoteInteraction::beginPointerDrag(const NoteAnnotation& note, QPointF p, bool setTip)
{
    m_pendingPointing.reset();
    m_placingOrigin.reset();
    Q_EMIT activated();
    m_selectedID = note.id;
    m_original = note;
    NoteAnnotation copy = note;
    if (setTip && !containsHalfOpen(note.bodyRect(imageSize()), p)) {
        copy.tip = p;
    }
    m_draft = copy;
    m_mode = Mode::aiming;
    m_dragStart = p;
    Q_EMIT noteExcluded(note.id);
    m_preview->input()->setText(note.text);
    m_preview->setPermitsMouseInput(false);
    layoutPreview();
    invalidateCursor();
}

bool NoteInteraction::mouseDown(QPointF p, int clickCount)
{
    if (!m_enabled || !m_host) {
        return false;
    }
    m_pendingPointing.reset();
    m_placingOrigin.reset();
    const QSizeF image = imageSize();
    const QList<NoteAnnotation> all = notes();
    const auto inSomeBody = [&] {
        return std::any_of(all.cbegin(), all.cend(), [&](const NoteAnnotation& n) {
            return containsHalfOpen(n.bodyRect(image), p);
        });
    };
    if (m_mode == Mode::typing) {
        NoteInput* input = m_preview->input();
        if (!input->shownText().trimmed().isEmpty()) {
            pointerMoved(p);
            m_lastPointer.reset();
            if (m_draft) {
                input->unmarkText();
                m_draft->text = input->text();
            }
            m_placingOrigin = p;
            m_mode = Mode::placing;
            m_preview->setPermitsMouseInput(false);
            layoutPreview();
            invalidateCursor();
            return true;
        }
        if (!inSomeBody()) {
            pointerMoved(p);
            focusInput();
            hint(textKey("直接输入说明，再点图放置"), 1);
            return true;
        }
        cancelDraft();
    }
    if (m_mode == Mode::editing) {
        finishDraft();
        return true;
    }
    const NoteHandleSpace space{image.width(), image.height(), viewScale()};
    if (const auto selected = selectedNote()) {
        if (noteHitTip(*selected, p, space)) {
            if (clickCount < 2) {
                beginPointerDrag(*selected, p, true);
            } else {
                removeLeader(*selected);
            }
            return true;
        }
        if (clickCount == 1) {
            bool hit = noteHitEdgeDot(*selected, p, noteEdgeDotRect(*selected, m_hoverPointer, space), space);
            if (!hit && !containsHalfOpen(selected->bodyRect(image), p)) {
                hit = noteHitEdgeDot(*selected, p, noteEdgeDotRect(*selected, p, space), space);
            }
            if (hit) {
                beginPointerDrag(*selected, p, false);
                return true;
            }
        }
    }
    for (auto it = all.crbegin(); it != all.crend(); ++it) {
        if (noteHitTip(*it, p, space)) {
            Q_EMIT activated();
            m_selectedID = it->id;
            if (clickCount < 2) {
                beginPointerDrag(*it, p, true);
            } else {
                removeLeader(*it);
            }
            return true;
        }
    }
    for (auto it = all.crbegin(); it != all.crend(); ++it) {
        if (!containsHalfOpen(it->bodyRect(image), p)) {
            continue;
        }
        Q_EMIT activated();
        if (clickCount >= 2) {
            beginEditInPlace(*it);
            return true;
        }
        m_selectedID = it->id;
        clearHover();
        m_original = *it;
        m_draft = *it;
        m_dragStart = p;
        m_mode = Mode::moving;
        Q_EMIT noteExcluded(it->id);
        m_preview->input()->setText(it->text);
        m_preview->setPermitsMouseInput(false);
        layoutPreview();
        return true;
    }
    if (m_host->noteToolActive() && clickCount == 1) {
        if (const auto selected = selectedNote()) {
            m_pendingPointing = std::make_pair(*selected, p);
            return true;
        }
    }
    deselect();
    return false;
}

bool NoteInteraction::mouseDragged(QPointF p)
{
    if (!m_host) {
        return false;
    }
    const QSizeF image = imageSize();
    if (m_mode == Mode::placing && m_placingOrigin) {
        if (distance(*m_placingOrigin, p) >= kPlacingPull / viewScale()) {
            m_mode = Mode::aiming;
            m_dragStart = m_placingOrigin;
            m_placingOrigin.reset();
            if (m_draft) {
                if (containsHalfOpen(m_draft->bodyRect(image), p)) {
                    m_draft->tip.reset();
                } else {
                    m_draft->tip = p;
                }
                layoutPreview();
            }
            invalidateCursor();
        }
        return true;
    }
    if (m_pendingPointing) {
        if (distance(m_pendingPointing->second, p) >= kPendingAim / viewScale()) {
            const NoteAnnotation note = m_pendingPointing->first;
            beginPointerDrag(note, p, true);
        }
        return true;
    }
    if (!m_draft) {
        return false;
    }
    if (m_mode == Mode::moving && m_original && m_dragStart) {
        m_draft->origin = m_original->origin + (p - *m_dragStart);
        m_draft->origin = m_draft->bodyRect(image).topLeft();
        layoutPreview();
        return true;
    }
    if (m_mode == Mode::aiming) {
        if (containsHalfOpen(m_draft->bodyRect(image), p)) {
            m_draft->tip.reset();
        } else {
            m_draft->tip = p;
        }
        layoutPreview();
        return true;
    }
    return false;
}

bool NoteInteraction::mouseUp()
{
    if (m_mode == Mode::placing) {
        m_placingOrigin.reset();
        finishDraft();
        return true;
    }
    if (m_pendingPointing) {
        m_pendingPointing.reset();
        deselect();
        invalidateCursor();
        return true;
    }
    if (m_mode == Mode::moving || m_mode == Mode::aiming) {
        const bool changed = m_original.has_value() != m_draft.has_value()
            || (m_original && m_draft && !(*m_original == *m_draft));
        finishDraft();
        if (changed) {
            hint(textKey("双击改字 · 拖动移动 · 拖箭头尖或边缘圆点调方向"), 0);
        }
        return true;
    }
    return m_mode == Mode::typing || m_mode == Mode::editing;
}

} // namespace vq
