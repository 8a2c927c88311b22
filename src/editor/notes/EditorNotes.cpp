/*
 * Joins the note interaction to the canvas, the document and the confirm pill. Pointer events from
 * the canvas are forwarded to the interaction, whose signals come back here to hide the edited
 * note from the image, bring it back and place the pill. Storing or deleting a note edits a copy
 * of the document's state, commits it and reports the result by badge. The geometry methods all go
 * through imageToView, which takes image pixels to canvas coordinates. Teardown and the destructor
 * both detach the interaction from this object.
 */
#include "editor/notes/EditorNotes.h"

#include "annotations/NoteConfirmPill.h"
#include "annotations/NoteDecoration.h"
#include "annotations/NoteInteraction.h"
#include "annotations/NotePillPlacement.h"
#include "annotations/NotePreview.h"
#include "editor/EditorDocument.h"
#include "editor/EditorLog.h"
#include "editor/canvas/ImageCanvas.h"
#include "foundation/AppFeedback.h"
#include "foundation/Localized.h"
#include "foundation/OwnSignals.h"
#include "foundation/PirkError.h"
#include "skin/AlphaFade.h"

#include <QCursor>

#include <algorithm>
#include <cmath>

namespace vq::editor {

namespace {

constexpr double kPillFadeSeconds = 0.14;

} // namespace

EditorNotes::EditorNotes(ImageCanvas* canvas, QWidget* pillParent, EditorNotesHost host)
    : m_canvas(canvas), m_pill(new annotations::NoteConfirmPill(pillParent)), m_host(std::move(host)),
      m_interaction(std::make_unique<annotations::NoteInteraction>(this))
{
    // The decoration lies under the bubble, both over the image and clipped to the canvas.
    m_interaction->decoration()->setParent(canvas);
    // Qt stacks a later child above an earlier one, so the order of these two calls keeps the
    // preview over the decoration.
    m_interaction->preview()->setParent(canvas);
    wire();
}

// The canvas and the interaction both hold plain links to this object. The interaction is a member
// and is destroyed after this body, so its host and store are cleared first and it cannot call
// into an object already half gone.
EditorNotes::~EditorNotes()
{
    if (m_canvas) {
        m_canvas->setNoteInput(nullptr);
    }
    m_interaction->setHost(nullptr);
    m_interaction->setStore(nullptr);
}

void EditorNotes::wire()
{
    // The interaction is ours: its signals are heard with itself as context and end with it.
    annotations::NoteInteraction* notes = m_interaction.get();
    notes->setStore(this);
    QObject::connect(notes, &annotations::NoteInteraction::noteExcluded, notes,
                     [this](const QUuid& id) { exclude(id); });
    QObject::connect(notes, &annotations::NoteInteraction::noteRestored, notes, [this] { restore(); });
    QObject::connect(notes, &annotations::NoteInteraction::hintPosted, notes, [this](const QString& text, int tone) {
        if (m_host.showBadge) {
            m_host.showBadge(text, false, tone);
        }
    });
    QObject::connect(notes, &annotations::NoteInteraction::displayChanged, notes, [this] { placePill(); });
    QObject::connect(notes, &annotations::NoteInteraction::typingStarted, notes, [this] {
        if (m_host.quietBadge) {
            m_host.quietBadge();
        }
    });
    QObject::connect(notes, &annotations::NoteInteraction::fontSizeChanged, notes, [this] {
        if (m_host.refreshToolbar) {
            m_host.refreshToolbar();
        }
    });
    QObject::connect(notes, &annotations::NoteInteraction::activated, notes, [this] {
        if (m_host.activateNoteTool) {
            m_host.activateNoteTool();
        }
    });
    QObject::connect(m_pill, &annotations::NoteConfirmPill::confirmed, m_interaction.get(),
                     &annotations::NoteInteraction::confirmFromPill);
    QObject::connect(m_pill, &annotations::NoteConfirmPill::secondaryChosen, m_interaction.get(),
                     &annotations::NoteInteraction::cancelOrDeleteFromPill);

    if (!m_canvas) {
        return;
    }
    m_canvas->setNoteInput(this);
}

bool EditorNotes::notePress(QPointF p, int clicks)
{
    return m_interaction->mouseDown(p, clicks);
}

bool EditorNotes::noteDrag(QPointF p)
{
    return m_interaction->mouseDragged(p);
}

bool EditorNotes::noteRelease()
{
    return m_interaction->mouseUp();
}

void EditorNotes::noteHover(QPointF p)
{
    m_interaction->pointerMoved(p);
}

void EditorNotes::noteExit()
{
    m_interaction->pointerExited();
}

std::optional<Qt::CursorShape> EditorNotes::noteCursor() const
{
    return m_interaction->cursor();
}

bool EditorNotes::noteNeedsTracking() const
{
    return m_interaction->needsPointerTracking();
}

// The draft is cancelled first, while host, store and signals are still attached, so whatever the
// cancel reports can still be handled here. Cutting the links earlier would lose it.
void EditorNotes::teardown()
{
    m_interaction->cancelDraft();
    m_interaction->setHost(nullptr);
    m_interaction->setStore(nullptr);
    foundation::disconnectOwnSignals(*m_interaction);
    if (m_pill) {
        // The pill's connections have the interaction as receiver, so naming it removes both of
        // them and leaves other listeners of the pill alone.
        QObject::disconnect(m_pill, nullptr, m_interaction.get(), nullptr);
        m_pill->hide();
    }
}

void EditorNotes::realign()
{
    if (m_interaction->draft()) {
        m_interaction->layoutPreview();
    } else {
        m_interaction->refreshDecoration();
        placePill();
    }
}

QList<annotations::NoteAnnotation> EditorNotes::notes() const
{
    // The document is asked for on each call and not kept, so a host that switches documents is
    // followed. No document reads as no notes.
    EditorDocument* document = m_host.document ? m_host.document() : nullptr;
    return document ? document->state().notes : QList<annotations::NoteAnnotation>();
}

// Replaces the note with the same id or appends a new one, and returns whether the document now
// holds it. No document or a busy host gives false with nothing changed. A failed copy to the
// clipboard still returns true, because the note itself is stored.
bool EditorNotes::storeNote(const annotations::NoteAnnotation& note)
{
    EditorDocument* document = m_host.document ? m_host.document() : nullptr;
    if (!document || (m_host.busy && m_host.busy())) {
        return false;
    }
    EditorState changed = document->state();
    const auto it = std::find_if(changed.notes.begin(), changed.notes.end(),
                                 [&](const annotations::NoteAnnotation& n) { return n.id == note.id; });
    // Confirming a note that has not changed succeeds without a commit, so it brings no sound or
    // badge either.
    if (it != changed.notes.end() && *it == note) {
        return true;
    }
    if (it != changed.notes.end()) {
        *it = note;
    } else {
        changed.notes.append(note);
    }
    // Two results come back from commit: committed tells whether the state was taken, while
    // outcome carries a problem and can be set even when it was. Testing outcome alone would
    // report a stored note as lost.
    bool committed = false;
    const auto outcome = document->commit(changed, &committed);
    if (!committed) {
        qCWarning(lcEditor) << "a note was not stored:" << (outcome ? outcome->badge : QString());
        m_host.showBadge(foundation::localized(QStringLiteral("注释保存失败，文字仍可继续编辑")), true, 5);
        return false;
    }
    // Takes down the image that exclude put up, so the canvas shows the document with the stored
    // note again. A host with presentExcluding never had such an image set from here.
    if (m_canvas && !m_host.presentExcluding) {
        m_canvas->setPresentationBase(std::nullopt);
    }
    qCInfo(lcEditor).noquote() << "note stored" << qRound(note.origin.x()) << qRound(note.origin.y()) << "chars"
                               << note.text.size();
    if (outcome) {
        // Stored, but not on the clipboard: say both, and how to retry.
        qCWarning(lcEditor) << "a placed note was not copied:" << outcome->badge;
        m_host.showBadge(foundation::localized(QStringLiteral("注释已放置，复制失败，可点复制重试")), true, 5);
        return true;
    }
    foundation::AppFeedback::shared().play(foundation::FeedbackEvent::commit);
    m_host.showBadge(m_host.placedBadge.isEmpty()
                         ? foundation::localized(QStringLiteral("注释已放置 · 拖动移动 · 拖箭头尖或边缘圆点调方向"))
                         : m_host.placedBadge,
                     false, 2);
    return true;
}

bool EditorNotes::deleteNote(const QUuid& id)
{
    EditorDocument* document = m_host.document ? m_host.document() : nullptr;
    if (!document || (m_host.busy && m_host.busy())) {
        return false;
    }
    EditorState changed = document->state();
    const qsizetype removed = changed.notes.removeIf([&](const annotations::NoteAnnotation& n) { return n.id == id; });
    // The id is not in the document, so there is nothing to commit. The call counts as a success
    // and only ends the exclusion.
    if (removed == 0) {
        restore();
        return true;
    }
    bool committed = false;
    const auto outcome = document->commit(changed, &committed);
    if (!committed) {
        qCWarning(lcEditor) << "a note was not deleted:" << (outcome ? outcome->badge : QString());
        // The note is still in the document, so it has to reappear in the image.
        restore();
        m_host.showBadge(foundation::localized(QStringLiteral("注释删除失败，请重试")), true, 5);
        return false;
    }
    if (m_canvas && !m_host.presentExcluding) {
        m_canvas->setPresentationBase(std::nullopt);
    }
    qCInfo(lcEditor) << "note deleted";
    if (outcome) {
        qCWarning(lcEditor) << "a deleted note's image was not copied:" << outcome->badge;
        m_host.showBadge(foundation::localized(QStringLiteral("注释已删除，复制失败，可点复制重试")), true, 5);
        return true;
    }
    foundation::AppFeedback::shared().play(foundation::FeedbackEvent::commit);
    m_host.showBadge(foundation::localized(QStringLiteral("已删除注释 · 可撤销")), false, 2);
    return true;
}

void EditorNotes::exclude(const QUuid& id)
{
    if (m_host.presentExcluding) {
        m_host.presentExcluding(id);
        return;
    }
    EditorDocument* document = m_host.document ? m_host.document() : nullptr;
    if (!document || !m_canvas) {
        return;
    }
    // The note being edited is drawn by its editing views; the image shows the others.
    EditorState without = document->state();
    // Only this copy loses the note; nothing is committed. An id the document does not hold
    // removes nothing, and the image then shows every note.
    without.notes.removeIf([&](const annotations::NoteAnnotation& n) { return n.id == id; });
    // If rendering throws, the canvas keeps the base it had and editing goes on.
    try {
        m_canvas->setPresentationBase(without.render());
    } catch (const foundation::PirkError& error) {
        qCWarning(lcEditor) << "the image without the edited note did not render:" << error.message();
    }
}

void EditorNotes::restore()
{
    if (m_host.presentExcluding) {
        m_host.presentExcluding(std::nullopt);
    } else if (m_canvas) {
        m_canvas->setPresentationBase(std::nullopt);
    }
}

// Shows the pill by its target note, or hides it when there is no target or no room. It runs again
// on each display change, so the geometry is set only when it differs and the fade starts only
// when the pill was hidden.
void EditorNotes::placePill()
{
    if (!m_pill) {
        return;
    }
    QWidget* surface = m_pill->parentWidget();
    const auto target = m_interaction->pillTarget();
    const QRectF area = !surface ? QRectF()
        : m_host.pillArea        ? m_host.pillArea()
                                 : QRectF(surface->rect()).adjusted(8, 8, -8, -8);
    if (!target || !m_canvas || !surface || area.width() <= 40 || area.height() <= 40) {
        // isHidden tells of the pill's own state, not its parents', so a pill inside a window not
        // yet on screen still counts as shown.
        const bool shown = !m_pill->isHidden();
        m_pill->clearSegmentHighlight();
        m_pill->hide();
        if (shown) {
            // Full alpha is set at once, so a fade-in cut short by hiding does not leave the pill
            // half clear.
            skin::animateAlpha(m_pill, 0, 1);
        }
        return;
    }
    const auto& [note, editing] = *target;
    m_pill->setEditingMode(editing);
    m_pill->setLabel(editing ? foundation::localized(QStringLiteral("完成"))
                             : foundation::localized(QStringLiteral("确定")));
    // The font size is in image pixels, so the view scale turns it into its size on screen: size
    // 24 at scale 0.5 passes 2 * 24 * 0.5 = 24. The floor of 0.02 keeps a tiny view from passing
    // zero.
    m_pill->updateScale(2 * note.fontSize * std::max(viewScale(), 0.02), area.width(), area.height());
    // The bubble goes from image pixels to the canvas and then to the pill's parent, the space the
    // pill is placed in. mapTo needs that parent to be the canvas or one of its ancestors.
    const QRectF bubble =
        imageToView().mapRect(note.bodyRect(imageSize())).translated(m_canvas->mapTo(surface, QPoint(0, 0)));
    const QPointF offset(m_canvas->mapTo(surface, QPoint(0, 0)));
    std::optional<QRectF> leader;
    if (const auto path = note.leaderPath(imageSize())) {
        leader = imageToView().map(*path).boundingRect().translated(offset);
    }
    const auto place = m_host.pillFrame ? m_host.pillFrame : annotations::placeNoteConfirmPill;
    // Size and scale are read only after the label, mode and scale above are set, as they can
    // depend on them. The gap is 14 at scale 1, and round(17.5) = 18 at scale 1.25.
    const QRectF placed = place(bubble, leader, m_pill->preferredSize(), std::round(14 * m_pill->uiScale()), area);
    // Rounds outward so that no edge is cut: a left of 10.3 with width 60 becomes 10 to 71, one
    // wider.
    const QRect frame = placed.toAlignedRect();
    if (frame != m_pill->geometry()) {
        // The pill moves away from the pointer here, so a highlight from its old place would be
        // stale.
        m_pill->clearSegmentHighlight();
        m_pill->setGeometry(frame);
    }
    const bool appearing = m_pill->isHidden();
    m_pill->show();
    m_pill->raise();
    // A pill that appears fades in (at once with reduced motion); one already shown stays put.
    if (appearing) {
        skin::animateAlpha(m_pill, 0, 0);
        skin::animateAlpha(m_pill, kPillFadeSeconds, 1);
    }
}

// Gives the bubble in the pill's parent coordinates, by the same mapping as placePill. It does not
// test the free area, so it can return a bubble while the pill stays hidden for lack of room.
std::optional<QRectF> EditorNotes::shownNoteBubble() const
{
    QWidget* surface = m_pill ? m_pill->parentWidget() : nullptr;
    const auto target = m_interaction->pillTarget();
    if (!target || !m_canvas || !surface) {
        return std::nullopt;
    }
    return imageToView()
        .mapRect(target->first.bodyRect(imageSize()))
        .translated(m_canvas->mapTo(surface, QPoint(0, 0)));
}

QSizeF EditorNotes::imageSize() const
{
    return m_canvas ? QSizeF(m_canvas->image().size()) : QSizeF(0, 0);
}

QTransform EditorNotes::imageToView() const
{
    if (!m_canvas || m_canvas->image().isNull()) {
        return {};
    }
    const QRectF r = m_canvas->imageRect();
    const QSizeF size = imageSize();
    // An image of 2000 by 1000 drawn at (20, 10) in 1000 by 500 scales by 0.5, so pixel (400, 200)
    // lands at (220, 110). Without an image the identity is returned above, which makes viewScale
    // 1.
    return QTransform(r.width() / std::max(size.width(), 1.0), 0, 0, r.height() / std::max(size.height(), 1.0), r.x(),
                      r.y());
}

double EditorNotes::viewScale() const
{
    return imageToView().m11();
}

QRectF EditorNotes::visibleImageRect() const
{
    if (!m_canvas) {
        return {};
    }
    // The canvas is mapped back to image pixels and cut to the image, since a zoomed-out view also
    // covers the space around it. QTransform::inverted gives the identity when the image is drawn
    // with no width or height.
    return imageToView().inverted().mapRect(QRectF(m_canvas->rect())).intersected(QRectF(QPointF(0, 0), imageSize()));
}

std::optional<QPointF> EditorNotes::pointerImagePoint() const
{
    if (!m_canvas || !m_canvas->isVisible()) {
        return std::nullopt;
    }
    const QPointF local = m_canvas->mapFromGlobal(QCursor::pos());
    if (!m_canvas->rect().contains(local.toPoint())) {
        return std::nullopt;
    }
    // The point is not cut to the image: a pointer on the margin gives values below zero or past
    // the size. With an image drawn at (20, 10) at scale 0.5, the canvas corner reads as (-40,
    // -20).
    return imageToView().inverted().map(local);
}

QColor EditorNotes::ink() const
{
    return m_canvas ? m_canvas->preview().ink : QColor(255, 59, 48);
}

bool EditorNotes::noteToolActive() const
{
    return m_canvas && m_canvas->tool() == ToolId::note;
}

void EditorNotes::updateHoverTracking()
{
    if (m_canvas) {
        m_canvas->updateHoverTracking();
    }
}

void EditorNotes::invalidateCursor()
{
    if (m_canvas) {
        m_canvas->refreshCursor();
    }
}

void EditorNotes::focusInput(QWidget* input)
{
    // The window comes first, because in Qt a widget gets keyboard focus only once its window is
    // active.
    if (m_host.focusWindow) {
        m_host.focusWindow();
    }
    if (input) {
        input->setFocus(Qt::OtherFocusReason);
    }
}

void EditorNotes::focusCanvas()
{
    if (m_canvas) {
        m_canvas->setFocus(Qt::OtherFocusReason);
    }
}

} // namespace vq::editor
