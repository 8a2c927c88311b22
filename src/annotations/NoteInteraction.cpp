/*
 * Turns pointer, key and panel actions on notes into changes of one mode: idle, typing, placing,
 * moving, aiming or editing. The modes other than idle carry a draft, which the preview shows
 * while the stored note stays untouched. finishDraft checks the draft and hands it to the store,
 * while cancelDraft drops it, and both go back to idle. Selection is kept apart as an id that is
 * looked up in the store when needed. Geometry is in image pixels, and distances meant for the
 * window are divided by the view scale.
 */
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

namespace vq::annotations {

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

// The finder starts at 0 and each call moves to the end of the next grapheme, returning -1 once
// the text is used up. A letter followed by a combining accent therefore counts as one.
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
    // Wrapped in a lambda because finishDraft reports a result. On false the draft remains, so
    // nothing more is needed here.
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

// Without a host the size is zero, which the drawing limits and hover checks treat as no image.
QSizeF NoteInteraction::imageSize() const
{
    return m_host ? m_host->imageSize() : QSizeF(0, 0);
}

// Callers divide by this, so it is kept finite and at least 0.02. A host scale of 0 turns the 4
// point inset of layoutPreview into 200 image pixels rather than infinity.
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
    Q_EMIT hintPosted(foundation::localized(QString::fromUtf8(key)), tone);
}

// Returns a list by value, so a caller can go on iterating while notes are stored or deleted.
QList<NoteAnnotation> NoteInteraction::notes() const
{
    return m_store ? m_store->notes() : QList<NoteAnnotation>();
}

// Having no store counts as success. Otherwise finishDraft would take it for a refusal and reopen
// the draft.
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
    if (auto* idle = as<notemode::Idle>()) {
        idle->hover = {};
    }
}

// An unexpected change is logged but still carried out. Replacing the state ends the life of the
// old mode, so pointers obtained from as() or draftNote() must not be used after this call.
void NoteInteraction::enter(notemode::State next)
{
    const Mode from = mode();
    const Mode to = notemode::modeOf(next);
    if (!notemode::mayFollow(from, to)) {
        qCWarning(lcAnnotations) << "unexpected note mode change" << int(from) << "to" << int(to);
    }
    m_state = std::move(next);
}

// Picks the draft out of whichever mode is current by testing at compile time whether it has such
// a member. Null means that no draft is open, which other methods use as their test for it. The
// pointer is into the state and lasts until the next enter.
NoteAnnotation* NoteInteraction::draftNote()
{
    return std::visit(
        [](auto& m) -> NoteAnnotation* {
            if constexpr (requires { m.draft; }) {
                return &m.draft;
            } else {
                return nullptr;
            }
        },
        m_state);
}

const NoteAnnotation* NoteInteraction::draftNote() const
{
    return const_cast<NoteInteraction*>(this)->draftNote();
}

// Empty for a note that is not stored yet, and in modes without an original. finishDraft relies on
// this to tell a new note from a changed one.
std::optional<NoteAnnotation> NoteInteraction::originalNote() const
{
    return std::visit(
        [](const auto& m) -> std::optional<NoteAnnotation> {
            if constexpr (requires { m.original; }) {
                return m.original;
            } else {
                return std::nullopt;
            }
        },
        m_state);
}

std::optional<NoteAnnotation> NoteInteraction::draft() const
{
    const NoteAnnotation* note = draftNote();
    return note ? std::optional(*note) : std::nullopt;
}

notemode::Hover NoteInteraction::idleHover() const
{
    const auto* idle = as<notemode::Idle>();
    return idle ? idle->hover : notemode::Hover{};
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

// The result is a copy, so changing it has no effect until it is passed to storeNote.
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
    // The id may outlive its note, for example after the store has lost it. The result is then
    // empty, just as with no selection.
    return m_selectedID ? noteWithID(*m_selectedID) : std::nullopt;
}

void NoteInteraction::setEnabled(bool enabled)
{
    // Set before cancelDraft, which already refreshes tracking and decoration and has to see the
    // new value.
    m_enabled = enabled;
    if (!enabled) {
        cancelDraft(); // idle afresh: no hover, no press waiting
        m_selectedID.reset();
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
    // An open draft is dropped, not saved, and the selection goes too, so the new note is the only
    // one being worked on.
    cancelDraft();
    m_selectedID.reset();
    const QSizeF image = imageSize();
    const double W = image.width();
    const double H = image.height();
    if (W < 32 || H < 24) {
        hint(foundation::textKey("图片太小，无法放下注释"), 3);
        return;
    }
    readDefaults();
    double size = noteFontSize(W, H, m_fontScale);
    // The centre is the fallback when the pointer is unknown or outside the image.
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
    // The bubble must leave 12 pixels of the image height, so on an image 100 high it may be 88.
    // If the preferred size fails, the base size is tried, and only if that fails too is the note
    // refused.
    if (note.bubbleSize(W).height() > H - 12) {
        size = baseSize(image);
        note.fontSize = size;
    }
    if (note.bubbleSize(W).height() > H - 12) {
        hint(foundation::textKey("图片太小，无法完整放下注释"), 3);
        return;
    }
    // The mode is entered before layoutPreview, which does nothing without a draft. The first
    // empty value says there is no original, the second that no pointer position has been seen
    // yet.
    enter(notemode::Typing{note, std::nullopt, false, std::nullopt});
    m_preview->input()->setText(QString());
    m_preview->setPermitsMouseInput(false);
    layoutPreview();
    focusInput();
    updateHoverTracking();
    Q_EMIT fontSizeChanged(currentFontScale(), size);
    hint(foundation::textKey("直接输入，单击放置 · 按住拖动可顺手拉出箭头"), 1);
}

void NoteInteraction::beginEditInPlace(const NoteAnnotation& note)
{
    cancelDraft();
    // The same note serves as draft and as original, so finishDraft can see later whether anything
    // changed.
    enter(notemode::Editing{note, note});
    m_selectedID = note.id;
    // Sent after the mode change, so that a listener asking back already finds the draft.
    Q_EMIT noteExcluded(note.id);
    m_preview->input()->setText(note.text);
    m_preview->setPermitsMouseInput(true);
    layoutPreview();
    focusInput();
    m_preview->input()->setCursorPosition(int(m_preview->input()->text().size()));
    updateHoverTracking();
    Q_EMIT fontSizeChanged(currentFontScale(), note.fontSize);
    hint(foundation::textKey("直接改字 · ⌘回车完成"), 1);
}

// Copies the input's text into the draft, but only while typing or editing. In the drag modes the
// input merely displays the note.
void NoteInteraction::textDidChange()
{
    bool* started = nullptr;
    if (auto* typing = as<notemode::Typing>()) {
        started = &typing->startedTyping;
    } else if (auto* editing = as<notemode::Editing>()) {
        started = &editing->startedTyping;
    } else {
        return;
    }
    NoteAnnotation* draft = draftNote();
    const QString text = m_preview->input()->text();
    const bool changed = draft->text != text;
    draft->text = text;
    const bool composing = m_preview->input()->hasMarkedText();
    // Reported once per draft. A composition counts as a start even though the text itself is
    // still empty.
    if (!*started && (!text.isEmpty() || composing)) {
        *started = true;
        Q_EMIT typingStarted();
    }
    // The composition changes the bubble's size as well as the text.
    if (changed || composing) {
        layoutPreview();
    }
}

void NoteInteraction::layoutPreview()
{
    NoteAnnotation* draft = draftNote();
    if (!draft) {
        return;
    }
    const QSizeF image = imageSize();
    if (as<notemode::Typing>() && m_host) {
        // Four window points, whatever the zoom, between the bubble and the edge of the visible
        // part.
        const double inset = 4 / viewScale();
        const QRectF visible =
            m_host->visibleImageRect().intersected(QRectF(QPointF(0, 0), image)).adjusted(inset, inset, -inset, -inset);
        // Measured on a copy, because the composition takes up room but must not get into the
        // draft's text.
        NoteAnnotation measured = *draft;
        measured.text = m_preview->input()->shownText();
        const QRectF body = measured.bodyRect(image);
        if (visible.isValid() && body.width() <= visible.width() && body.height() <= visible.height()) {
            // Pushes the bubble back into view on each axis. With a visible range of 100 to 500
            // and a bubble 120 wide at 450, the left edge becomes 380. A bubble too large for the
            // view is left where it is.
            draft->origin = QPointF(std::max(visible.left(), std::min(body.left(), visible.right() - body.width())),
                                    std::max(visible.top(), std::min(body.top(), visible.bottom() - body.height())));
        }
    }
    if (m_host) {
        NoteAnnotation shown = *draft;
        shown.text = m_preview->input()->shownText();
        m_preview->configure(shown, image, m_host->imageToView());
    }
    m_preview->show();
    m_preview->raise();
    refreshDecoration();
    Q_EMIT displayChanged();
}

// Rebuilds the whole decoration from the current mode, so it can be called after any change and in
// any order with other refreshes. A draft takes precedence over the selected note.
void NoteInteraction::refreshDecoration()
{
    if (!m_host || !m_decoration) {
        return;
    }
    const QSizeF image = imageSize();
    const double scale = viewScale();
    const NoteAnnotation* draft = draftNote();
    const auto* idle = as<notemode::Idle>();
    const bool aiming = as<notemode::Aiming>() != nullptr;
    NoteDecorationState state;
    state.imageSize = image;
    state.viewScale = scale;
    state.note = draft ? std::optional(*draft) : selectedNote();
    if (state.note && draft) {
        // The leader of the bubble being typed follows what the bubble shows.
        state.note->text = m_preview->input()->shownText();
    }
    state.drawConnector = draft != nullptr;
    state.drawBorder = idle != nullptr;
    const NoteHandleSpace space{image.width(), image.height(), scale};
    // The edge dot is left out while the tip is hovered, so only one handle offers itself at a
    // time.
    if (idle && !idle->hover.tip && state.note) {
        state.handle = noteEdgeDotRect(*state.note, idle->hover.pointer, space);
    }
    state.handleHovered = idle && idle->hover.handle;
    if ((idle || aiming) && state.note && state.note->tip
        && !containsHalfOpen(state.note->bodyRect(image), *state.note->tip)) {
        // The radius is worked out in window points and then converted. Font size 20 at scale 1
        // gives 3.16. At scale 0.5 it gives 2.68, raised to 2.7, which is 5.4 image pixels.
        const double r = std::clamp(state.note->fontSize * scale * 0.048 + 2.2, 2.7, 4.6);
        const double e = r / scale;
        state.tipHandle = QRectF(state.note->tip->x() - e, state.note->tip->y() - e, 2 * e, 2 * e);
    }
    state.tipHovered = aiming || (idle && idle->hover.tip);
    if (auto* parent = m_decoration->parentWidget()) {
        m_decoration->setGeometry(parent->rect());
    }
    m_decoration->setState(state, m_host->imageToView());
    m_decoration->setVisible(m_enabled && state.note.has_value());
}

// Returns true when no draft is left open, also if there was none to begin with. False means the
// text was too long or the store refused it, and a draft is still open.
bool NoteInteraction::finishDraft()
{
    const NoteAnnotation* draft = draftNote();
    if (!draft) {
        return true;
    }
    NoteAnnotation note = *draft;
    NoteInput* input = m_preview->input();
    if (as<notemode::Typing>() || as<notemode::Editing>()) {
        // Takes in a pending composition first. The text is then read from the input, since the
        // copy made above predates it.
        input->unmarkText();
        note.text = input->text();
    }
    note.text = note.text.trimmed();
    const QSizeF image = imageSize();
    // Checked before any state changes, so a refusal leaves the draft and the input just as they
    // were.
    if (perceivedCharacters(note.text) > kMaximumCharacters
        || note.bubbleSize(image.width()).height() > image.height() - 4) {
        hint(foundation::textKey("说明太长，请缩短后再放置"), 3);
        return false;
    }
    const std::optional<NoteAnnotation> original = originalNote();
    const bool remove = note.text.isEmpty() && original.has_value();
    const bool blank = note.text.isEmpty() && !original;
    // A tip covered by the bubble would give a leader with nothing to point at, so it is dropped.
    if (note.tip && containsHalfOpen(note.bodyRect(image), *note.tip)) {
        note.tip.reset();
    }
    // Compared after trimming and after the tip check, so adding only spaces at the end counts as
    // no change and is not stored.
    const bool unchanged = original && note == *original;
    const bool wasEditing = as<notemode::Editing>() != nullptr;
    bool startedTyping = false;
    // Saved now because entering idle discards the mode that holds it, and a refused note needs it
    // again.
    if (const auto* typing = as<notemode::Typing>()) {
        startedTyping = typing->startedTyping;
    } else if (const auto* editing = as<notemode::Editing>()) {
        startedTyping = editing->startedTyping;
    }
    // Idle before the store hears of it, so what it redraws shows no draft.
    enter(notemode::Idle{});
    m_preview->hide();
    focusCanvas();

    bool accepted = true;
    // Emptying a stored note deletes it. A new note left empty just disappears, and an unchanged
    // one is shown again without being stored.
    if (remove) {
        m_selectedID.reset();
        accepted = deleteNote(note.id);
    } else if (blank || unchanged) {
        Q_EMIT noteRestored();
    } else {
        // Taken after trimming, since shorter text can change the bubble. What is stored is the
        // corner where the bubble really is drawn.
        note.origin = note.bodyRect(image).topLeft();
        m_selectedID = note.id;
        accepted = storeNote(note);
    }
    if (!accepted) {
        // The text stays editable: an edit goes on in place, anything else as typed text.
        if (wasEditing) {
            enter(notemode::Editing{note, *original, startedTyping});
        } else {
            // The original goes along, so a refused move of a stored note is still treated as a
            // change to that note and not as a new one.
            enter(notemode::Typing{note, original, startedTyping, std::nullopt});
        }
        input->setText(note.text);
        m_preview->setPermitsMouseInput(wasEditing);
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

// Also useful without a draft: entering idle afresh clears the hover and a waiting press. The
// store is not touched, so the original note reappears as it was.
void NoteInteraction::cancelDraft()
{
    // Must be read before enter, after which there is no draft to find.
    const bool hadDraft = draftNote() != nullptr;
    enter(notemode::Idle{});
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
    if (as<notemode::Typing>() || as<notemode::Placing>() || as<notemode::Editing>()) {
        // A refused draft stays open and selected, so the confirmation stops here. On success the
        // note just stored is selected, and the code below lets go of it.
        if (!finishDraft()) {
            return;
        }
    }
    // Reached when a new note was left empty: nothing was kept, so no sound or message follows.
    if (!m_selectedID) {
        return;
    }
    m_selectedID.reset();
    if (auto* idle = as<notemode::Idle>()) {
        *idle = {};
    }
    updateHoverTracking();
    refreshDecoration();
    Q_EMIT displayChanged();
    invalidateCursor();
    foundation::AppFeedback::shared().play(foundation::FeedbackEvent::adjust);
    hint(foundation::textKey("注释已确认"), 2);
}

void NoteInteraction::cancelOrDeleteFromPill()
{
    if (as<notemode::Typing>() || as<notemode::Placing>() || as<notemode::Editing>()) {
        cancelDraft();
        foundation::AppFeedback::shared().play(foundation::FeedbackEvent::undo);
        hint(foundation::textKey("已取消这条注释的修改"), 3);
        return;
    }
    if (!m_selectedID) {
        return;
    }
    deleteSelected();
    invalidateCursor();
}

// Needs a selection, which both callers check. The id is copied because resetting the optional
// destroys it, and the hover goes as well, since it described the deleted note.
void NoteInteraction::deleteSelected()
{
    const QUuid id = *m_selectedID;
    m_selectedID.reset();
    if (auto* idle = as<notemode::Idle>()) {
        *idle = {};
    }
    deleteNote(id);
    updateHoverTracking();
    refreshDecoration();
    Q_EMIT displayChanged();
}

// The flag is true for a note being edited and false for one merely selected. The edited note
// carries the shown text, so that its bubble has the size seen on screen during a composition.
std::optional<std::pair<NoteAnnotation, bool>> NoteInteraction::pillTarget() const
{
    if (!m_enabled) {
        return std::nullopt;
    }
    if (const auto* editing = as<notemode::Editing>()) {
        NoteAnnotation shown = editing->draft;
        shown.text = m_preview->input()->shownText();
        return std::make_pair(shown, true);
    }
    if (as<notemode::Idle>()) {
        if (const auto selected = selectedNote()) {
            return std::make_pair(*selected, false);
        }
    }
    return std::nullopt;
}

bool NoteInteraction::hasPrintableCharacters(const QString& text)
{
    for (const uint c : text.toUcs4()) {
        // Besides control characters this rejects 0xF700 to 0xF8FF, a part of the private use area
        // where macOS reports arrow and function keys. Pressing an arrow thus does not start a
        // note.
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
    // On macOS Qt reports Command as the Control modifier and the Control key as Meta, hence these
    // names.
    const bool command = m & Qt::ControlModifier;
    const bool control = m & Qt::MetaModifier;
    const bool option = m & Qt::AltModifier;
    const bool idle = as<notemode::Idle>() != nullptr;
    if (key == Qt::Key_Escape) {
        // Nothing to cancel, so Escape is left for the caller to use.
        if (idle) {
            return false;
        }
        cancelDraft();
        hint(foundation::textKey("已取消这条注释的修改"), 3);
        return true;
    }
    const bool selectionKeys = idle && m_enabled && m_selectedID.has_value();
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
    // Keys that edit or move focus must not open a new note. Backspace and Delete get this far
    // only when no note is selected.
    const bool blocked = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab || key == Qt::Key_Backtab
        || key == Qt::Key_Backspace || key == Qt::Key_Delete;
    if (idle && typeToStart && !command && !control && !option && !blocked && hasPrintableCharacters(event->text())) {
        beginDraft(m_host ? m_host->ink() : QColor(255, 59, 48));
        // beginDraft may have refused, for instance on a tiny image, and then there is no input
        // waiting for the character. The key still counts as handled.
        if (as<notemode::Typing>()) {
            // The key that started the note is its first character.
            QKeyEvent again(event->type(), event->key(), event->modifiers(), event->nativeScanCode(),
                            event->nativeVirtualKey(), event->nativeModifiers(), event->text(), event->isAutoRepeat(),
                            ushort(event->count()));
            QCoreApplication::sendEvent(m_preview->input(), &again);
        }
        return true;
    }
    return false;
}

// Font size and colours.

double NoteInteraction::currentFontSize() const
{
    if (const NoteAnnotation* draft = draftNote()) {
        return draft->fontSize;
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
    if (const NoteAnnotation* draft = draftNote()) {
        size = draft->fontSize;
    } else if (const auto selected = selectedNote()) {
        size = selected->fontSize;
    }
    if (!size) {
        return m_fontScale;
    }
    // Turns a size into a factor of the image's base size: 30 on a base of 20 is 1.5 before
    // clamping.
    return clampNoteFontScale(*size / baseSize(imageSize()));
}

void NoteInteraction::setFontScale(double scale)
{
    // The scale becomes the default for new notes as well as the size of the current one.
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
    // Steps from the size of the note at hand rather than from the default, so a note with a size
    // of its own changes by one step and does not jump.
    const double size = steppedNoteFontSize(currentFontSize(), direction, image.width(), image.height());
    m_fontScale = clampNoteFontScale(size / baseSize(image));
    saveNoteFontScale(platform::service<platform::Preferences>(), m_fontScale);
    applyFontSize(size);
}

void NoteInteraction::applyFontSize(double size)
{
    auto& feedback = foundation::AppFeedback::shared();
    // The count is compared again at the end. If the change has already caused a sound, such as
    // one played by a listener, the usual adjustment sound is left out.
    const quint64 before = feedback.playRequestCount();
    const QSizeF image = imageSize();
    const double W = image.width();
    const double H = image.height();
    if (NoteAnnotation* draft = draftNote()) {
        NoteAnnotation measured = *draft;
        measured.text = m_preview->input()->shownText();
        measured.fontSize = size;
        // On an image 16 pixels high or less the fit test is skipped, as so little would be left
        // after the margin of 6.
        if (H > 16 && measured.bubbleSize(W).height() > H - 6) {
            // A draft is shrunk until it fits instead of being refused. Starting at 24 with 20 as
            // the largest fit, it tries 22 and stops at 20. The search ends once the size is 10 or
            // less, fitting or not.
            while (size > 10) {
                size -= 2;
                measured.fontSize = size;
                if (measured.bubbleSize(W).height() <= H - 6) {
                    break;
                }
            }
        }
        draft->fontSize = size;
        // The measured copy has the final size by now, so its bubble gives the corner that goes
        // with it.
        draft->origin = measured.bodyRect(image).topLeft();
        layoutPreview();
        focusInput();
    } else if (auto selected = selectedNote()) {
        selected->fontSize = size;
        // A stored note is left unchanged if the new size does not fit, unlike a draft.
        if (H > 16 && selected->bubbleSize(W).height() > H - 6) {
            feedback.play(foundation::FeedbackEvent::failure);
            hint(foundation::textKey("当前注释文字较长，无法再放大字号"), 3);
            return;
        }
        selected->origin = selected->bodyRect(image).topLeft();
        storeNote(*selected);
        refreshDecoration();
        Q_EMIT displayChanged();
    }
    Q_EMIT fontSizeChanged(currentFontScale(), size);
    if (feedback.playRequestCount() == before) {
        feedback.play(foundation::FeedbackEvent::adjust);
    }
}

QColor NoteInteraction::currentTextColor() const
{
    if (const NoteAnnotation* draft = draftNote()) {
        return draft->textColor;
    }
    if (const auto selected = selectedNote()) {
        return selected->textColor;
    }
    return m_textColor;
}

// The colour is saved as the default even when it also goes to a draft or a selected note. Quiet
// leaves the focus where it is and plays no sound, for callers that change the colour repeatedly.
void NoteInteraction::setTextColor(const QColor& colour, bool quiet)
{
    auto& feedback = foundation::AppFeedback::shared();
    const quint64 before = feedback.playRequestCount();
    m_textColor = colour;
    saveNoteTextColor(colour, platform::service<platform::Preferences>());
    if (NoteAnnotation* draft = draftNote()) {
        draft->textColor = colour;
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
        feedback.play(foundation::FeedbackEvent::adjust);
    }
}

void NoteInteraction::cycleTextColor()
{
    setTextColor(nextNoteTextColor(currentTextColor()), false);
}

// Changes only the draft or the selected note. The colour for the next note is passed to
// beginDraft.
void NoteInteraction::setLeaderColor(const QColor& colour)
{
    if (NoteAnnotation* draft = draftNote()) {
        draft->leaderColor = colour;
        layoutPreview();
        focusInput();
    } else if (auto selected = selectedNote()) {
        selected->leaderColor = colour;
        storeNote(*selected);
        refreshDecoration();
        Q_EMIT displayChanged();
    }
    hint(foundation::textKey("指示线颜色已切换"), 2);
}

// Pointer gestures.

void NoteInteraction::pointerMoved(QPointF p)
{
    const QSizeF image = imageSize();
    if (auto* typing = as<notemode::Typing>()) {
        // A repeated report of the same position is dropped, so the bubble moves only when the
        // pointer does.
        if (!m_enabled || (typing->lastPointer && *typing->lastPointer == p)) {
            return;
        }
        typing->lastPointer = p;
        // A pointer at (100, 50) asks for the corner (110, 60). The corner is then replaced by the
        // one the bubble really gets, and layoutPreview may push it further to keep it in view.
        typing->draft.origin = p + QPointF(kFollowOffset, kFollowOffset);
        NoteAnnotation measured = typing->draft;
        measured.text = m_preview->input()->shownText();
        typing->draft.origin = measured.bodyRect(image).topLeft();
        layoutPreview();
        return;
    }
    auto* idle = as<notemode::Idle>();
    if (!idle || !m_enabled) {
        return;
    }
    const auto selected = selectedNote();
    if (!selected) {
        return;
    }
    // Points outside the image leave the last hover as it is. Clearing it is the task of
    // pointerExited.
    if (image.width() <= 0 || image.height() <= 0 || p.x() < 0 || p.y() < 0 || p.x() > image.width()
        || p.y() > image.height()) {
        return;
    }
    notemode::Hover& hover = idle->hover;
    if (hover.pointer && distance(*hover.pointer, p) < kHoverStep) {
        return;
    }
    const NoteHandleSpace space{image.width(), image.height(), viewScale()};
    const QRectF dot = noteEdgeDotRect(*selected, p, space);
    // The three targets exclude each other, the tip first, then the edge dot, then the body.
    // mouseDown tests the selected note's tip and dot in the same order, so the cursor announces
    // what a press will do.
    const bool tip = noteHitTip(*selected, p, space);
    const bool edge = !tip && noteHitEdgeDot(*selected, p, dot, space);
    const bool body = !tip && !edge && containsHalfOpen(selected->bodyRect(image), p);
    const bool changed = tip != hover.tip || edge != hover.handle || body != hover.body;
    hover = {p, edge, tip, body};
    // Redrawn on each accepted move because the edge dot depends on the pointer position. The
    // cursor is renewed only when the kind of target changes.
    refreshDecoration();
    Q_EMIT displayChanged();
    if (changed) {
        invalidateCursor();
    }
}

void NoteInteraction::pointerExited()
{
    const notemode::Hover hover = idleHover();
    // With no hover to clear, redrawing would be wasted.
    if (!hover.pointer && !hover.handle && !hover.tip && !hover.body) {
        return;
    }
    clearHover();
    refreshDecoration();
    Q_EMIT displayChanged();
    invalidateCursor();
}

// While typing, the bubble follows the pointer. When idle, hover matters only for a selected note.
bool NoteInteraction::needsPointerTracking() const
{
    return as<notemode::Typing>() || (as<notemode::Idle>() && m_enabled && m_selectedID.has_value());
}

// An empty result means this class asks for no particular cursor.
std::optional<Qt::CursorShape> NoteInteraction::cursor() const
{
    switch (mode()) {
    case Mode::placing:
    case Mode::aiming:
        return Qt::CrossCursor;
    case Mode::moving:
        return Qt::ClosedHandCursor;
    case Mode::idle:
        if (m_enabled && m_selectedID) {
            const notemode::Hover hover = idleHover();
            if (hover.tip || hover.handle) {
                return Qt::PointingHandCursor;
            }
            if (hover.body) {
                return Qt::OpenHandCursor;
            }
        }
        return std::nullopt;
    case Mode::typing:
    case Mode::editing:
        return std::nullopt;
    }
    return std::nullopt;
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
    if (auto* idle = as<notemode::Idle>()) {
        // The tip no longer exists, so its hover must not linger until the next pointer move.
        idle->hover.tip = false;
    }
    refreshDecoration();
    Q_EMIT displayChanged();
    hint(foundation::textKey("已移除指示箭头"), 3);
}

// Starts aiming the leader of a note that is already stored. With setTip the tip jumps to the
// press at once, unless that is inside the bubble. Without it the tip stays until the first drag,
// so a mere click on the edge dot changes nothing and is not stored.
void NoteInteraction::beginPointerDrag(const NoteAnnotation& note, QPointF p, bool setTip)
{
    if (auto* idle = as<notemode::Idle>()) {
        idle->pendingAim.reset();
    }
    Q_EMIT activated();
    m_selectedID = note.id;
    NoteAnnotation copy = note;
    if (setTip && !containsHalfOpen(note.bodyRect(imageSize()), p)) {
        copy.tip = p;
    }
    enter(notemode::Aiming{copy, note});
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
    if (as<notemode::Placing>() || as<notemode::Moving>() || as<notemode::Aiming>()) {
        // A press while a drag runs: its release never came, so the drag ends as a release ends it.
        mouseUp();
    }
    if (auto* idle = as<notemode::Idle>()) {
        idle->pendingAim.reset();
    }
    const QSizeF image = imageSize();
    // Read after mouseUp has ended a leftover drag, so the list contains what that drag stored.
    const QList<NoteAnnotation> all = notes();
    const auto inSomeBody = [&] {
        return std::any_of(all.cbegin(), all.cend(),
                           [&](const NoteAnnotation& n) { return containsHalfOpen(n.bodyRect(image), p); });
    };
    if (as<notemode::Typing>()) {
        NoteInput* input = m_preview->input();
        // With text present the press places the note: the bubble moves to the pointer, the
        // composition is merged, and the release will finish it unless a drag pulls out a leader
        // first.
        if (!input->shownText().trimmed().isEmpty()) {
            pointerMoved(p);
            input->unmarkText();
            // Asked again because merging the composition runs input handlers, and the earlier
            // check no longer vouches for the mode.
            if (const auto* typing = as<notemode::Typing>()) {
                NoteAnnotation placed = typing->draft;
                placed.text = input->text();
                enter(notemode::Placing{placed, typing->original, p});
            }
            m_preview->setPermitsMouseInput(false);
            layoutPreview();
            invalidateCursor();
            return true;
        }
        // Nothing typed yet: a press beside the notes keeps the empty draft going. A press on a
        // note drops it and continues below, so that the same press picks that note.
        if (!inSomeBody()) {
            pointerMoved(p);
            focusInput();
            hint(foundation::textKey("直接输入说明，再点图放置"), 1);
            return true;
        }
        cancelDraft();
    }
    if (as<notemode::Editing>()) {
        // A press outside the text ends the edit and does nothing else, whether or not the note
        // was accepted.
        finishDraft();
        return true;
    }
    const NoteHandleSpace space{image.width(), image.height(), viewScale()};
    // The selected note's handles are tried before those of other notes, so they can be reached
    // even where notes overlap.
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
            // Tested first where the dot was last drawn for the hovering pointer. If that misses
            // and the press is outside the bubble, the dot is placed anew for the press itself,
            // which covers a press without a preceding hover.
            bool hit = noteHitEdgeDot(*selected, p, noteEdgeDotRect(*selected, idleHover().pointer, space), space);
            if (!hit && !containsHalfOpen(selected->bodyRect(image), p)) {
                hit = noteHitEdgeDot(*selected, p, noteEdgeDotRect(*selected, p, space), space);
            }
            if (hit) {
                beginPointerDrag(*selected, p, false);
                return true;
            }
        }
    }
    // Walks backwards, so the later note wins where two overlap. All tips are tried before any
    // body, which keeps a tip lying on another note's bubble within reach.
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
        // A plain click passes through this mode too. Without a drag the draft equals the
        // original, so the release stores nothing and the note stays selected.
        enter(notemode::Moving{*it, *it, p});
        Q_EMIT noteExcluded(it->id);
        m_preview->input()->setText(it->text);
        m_preview->setPermitsMouseInput(false);
        layoutPreview();
        return true;
    }
    if (m_host->noteToolActive() && clickCount == 1) {
        if (const auto selected = selectedNote()) {
            if (auto* idle = as<notemode::Idle>()) {
                // A press on empty space is undecided: dragging far enough aims the selected note
                // there, while releasing sooner deselects it.
                idle->pendingAim = std::make_pair(*selected, p);
            }
            return true;
        }
    }
    // Nothing was hit, so false lets the host use the press.
    deselect();
    return false;
}

bool NoteInteraction::mouseDragged(QPointF p)
{
    if (!m_host) {
        return false;
    }
    const QSizeF image = imageSize();
    if (const auto* placing = as<notemode::Placing>()) {
        // The threshold is in window points. At scale 0.5 the pointer must travel 12 image pixels,
        // which on screen feels the same as 6 at scale 1.
        if (distance(placing->press, p) >= kPlacingPull / viewScale()) {
            NoteAnnotation aimed = placing->draft;
            if (containsHalfOpen(aimed.bodyRect(image), p)) {
                aimed.tip.reset();
            } else {
                aimed.tip = p;
            }
            // The new mode is built from copies before enter replaces the old one, so the placing
            // pointer must not be used after this line.
            enter(notemode::Aiming{aimed, placing->original});
            layoutPreview();
            invalidateCursor();
        }
        return true;
    }
    if (const auto* idle = as<notemode::Idle>(); idle && idle->pendingAim) {
        if (distance(idle->pendingAim->second, p) >= kPendingAim / viewScale()) {
            // Copied because beginPointerDrag clears the waiting press, and a reference into it
            // would be left dangling.
            const NoteAnnotation note = idle->pendingAim->first;
            beginPointerDrag(note, p, true);
        }
        return true;
    }
    if (auto* moving = as<notemode::Moving>()) {
        // Computed from the original corner and the whole distance travelled, not from the last
        // step. An adjustment bodyRect makes on one move is therefore not carried into the next.
        moving->draft.origin = moving->original.origin + (p - moving->press);
        moving->draft.origin = moving->draft.bodyRect(image).topLeft();
        layoutPreview();
        return true;
    }
    if (auto* aiming = as<notemode::Aiming>()) {
        // Dragging back into the bubble removes the leader, and leaving it again brings one back.
        if (containsHalfOpen(aiming->draft.bodyRect(image), p)) {
            aiming->draft.tip.reset();
        } else {
            aiming->draft.tip = p;
        }
        layoutPreview();
        return true;
    }
    return false;
}

bool NoteInteraction::mouseUp()
{
    if (as<notemode::Placing>()) {
        finishDraft();
        return true;
    }
    // The press never became a drag, so it counts as a click on empty space.
    if (auto* idle = as<notemode::Idle>(); idle && idle->pendingAim) {
        idle->pendingAim.reset();
        deselect();
        invalidateCursor();
        return true;
    }
    if (as<notemode::Moving>() || as<notemode::Aiming>()) {
        const std::optional<NoteAnnotation> original = originalNote();
        // Compared before finishDraft, which discards both notes together with the mode.
        const bool changed = !original || !(*original == *draftNote());
        finishDraft();
        if (changed) {
            hint(foundation::textKey("双击改字 · 拖动移动 · 拖箭头尖或边缘圆点调方向"), 0);
        }
        return true;
    }
    // While typing or editing, the press was already dealt with, so its release is claimed as
    // well.
    return as<notemode::Typing>() || as<notemode::Editing>();
}

} // namespace vq::annotations
