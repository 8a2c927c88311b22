/*
 * Connects the shelf's animation engine to its widgets: effectsInputs gathers the visible state
 * into a snapshot, the engine turns it into a frame of values, and applyFrame writes those to the
 * buttons, the effects layer and the cards. State changes such as setAcceptingDrop and
 * setDropTargeted end in startEffects, which runs a repeating clock task while the engine is
 * active and otherwise puts the values to rest. The task calls stepEffects until the engine
 * reports an end, and stopEffects cancels it. m_fxTask holds the running task, with zero meaning
 * none.
 */
#include "shelf/views/FilmShelfView.h"

#include "foundation/AppFeedback.h"
#include "platform/Clock.h"
#include "platform/Services.h"
#include "shelf/store/ReferenceDate.h"
#include "shelf/views/EffectsLayer.h"
#include "shelf/views/FilmCard.h"
#include "shelf/views/ShelfActionButton.h"
#include "shelf/views/ShelfCordView.h"
#include "shelf/views/ShelfStatusView.h"
#include "skin/Motion.h"

namespace vq::shelf {
namespace {

platform::Clock& clock()
{
    return platform::service<platform::Clock>();
}

// The shelf's frames follow the display's refresh; 60 per second stands in for it.
constexpr double kFrameInterval = 1.0 / 60;

} // namespace

EffectsInputs FilmShelfView::effectsInputs() const
{
    EffectsInputs in;
    in.collapsed = m_collapsed;
    in.acceptingDrop = acceptingDrop;
    in.dropTargeted = dropTargeted;
    in.selectMode = m_selectMode;
    in.highlightUndo = m_manage->highlightUndo;
    // The offer's deadline is a reference date, unlike the uptime that drives the frames, so the
    // two must not be compared with each other. Without an offer this is false.
    in.undoExpired = m_undoDiscardExpires && referenceDateNow() >= *m_undoDiscardExpires;
    in.darkAppearance = m_darkAppearance;
    in.reducedMotion = reducedMotion();
    // The centres are passed in the effects layer's own coordinates, hence the shift by its
    // position; it is zero while the layer fills the view.
    const QRectF paste = QRectF(m_pasteImage->geometry()).translated(-QPointF(m_actionFX->pos()));
    const QRectF manage = QRectF(m_manage->geometry()).translated(-QPointF(m_actionFX->pos()));
    in.pasteCenter = paste.center();
    in.pasteWidth = paste.width();
    in.manageCenter = manage.center();
    in.manageWidth = manage.width();
    in.pasteScale = m_pasteImage->fxScale();
    in.manageScale = m_manage->fxScale();
    for (const FilmCard* card : m_cards) {
        // The order follows m_cards, because setCardJiggle matches the results back to the cards
        // by index.
        in.cards.append({card->record().isImage(), card->hot(), card->jiggleHoverDamp});
    }
    return in;
}

void FilmShelfView::setAcceptingDrop(bool accepting)
{
    if (acceptingDrop == accepting) {
        return;
    }
    acceptingDrop = accepting;
    for (FilmCard* card : std::as_const(m_cards)) {
        const bool wasSuppressed = card->suppressHover;
        // Compacting suppresses hover too, so the end of a drag does not give hover back while the
        // cards are still closing up.
        card->suppressHover = acceptingDrop || compacting;
        if (card->suppressHover && !wasSuppressed) {
            card->setHot(false, false);
            card->isPressedDown = false;
            card->applyHangTransform();
            // A card with an empty resting frame has no place to go back to and keeps its
            // geometry.
            if (!card->restingFrame.isEmpty()) {
                card->setGeometry(card->restingFrame.toAlignedRect());
            }
        }
    }
    if (accepting) {
        setCapturePickerOpen(false);
        resetWind();
        // Begun before startEffects below, which asks the engine whether anything is active.
        m_fx.beginPlusEnter(clock().uptime());
    }
    updateUsageHintVisibility();
    m_hint->setVisible(!m_collapsed && !acceptingDrop && !m_hint->stringValue.isEmpty());
    // The row changes with drop mode: cardRestingFrames reserves room for the incoming slot on a
    // wide enough view.
    setNeedsLayout();
    updateDropGlass();
    startEffects();
}

void FilmShelfView::setDropTargeted(bool targeted)
{
    if (dropTargeted == targeted) {
        return;
    }
    dropTargeted = targeted;
    updateDropGlass();
    // The tick, the button's entrance and the pluck mark an arrival only; a drag that leaves just
    // updates the glass and the effects.
    if (targeted && !m_collapsed && window()) {
        lightHapticTick();
        m_fx.beginPlusEnter(clock().uptime());
        if (const auto slot = incomingSlotRect(width())) {
            m_cord->pluck(slot->center().x(), 2.2);
        }
    }
    startEffects();
}

bool FilmShelfView::effectsActive() const
{
    return m_fx.active(clock().uptime(), effectsInputs());
}

void FilmShelfView::startEffects()
{
    const double now = clock().uptime();
    const EffectsInputs in = effectsInputs();
    // Read before start(), which may end the jiggle. Comparing afterwards shows that it has just
    // ended, and the cards are then levelled here, since no later frame need do it.
    const bool jiggled = m_fx.jiggleStartedAt().has_value();
    m_fx.start(now, in);
    if (jiggled && !m_fx.jiggleStartedAt()) {
        QList<EffectsFrame::Jiggle> rest;
        for (const auto& card : in.cards) {
            rest.append({0, 0, card.hoverDamp});
        }
        setCardJiggle(rest);
    }
    if (m_fx.active(now, in)) {
        // At most one task runs, however often a state change calls this.
        if (m_fxTask == 0) {
            QPointer<FilmShelfView> self(this);
            m_fxTask = clock().every(kFrameInterval, [self] {
                if (self) {
                    self->stepEffects(clock().uptime());
                }
            });
        }
    } else {
        // Nothing moves: no frames, every value at rest.
        stopEffects();
        m_fx.reset();
        m_pasteImage->resetPlusEffects();
        m_manage->manageEchoActive = false;
        m_manage->setFxScale(1.0);
        // Select mode is included even if no jiggle was running, so no card keeps an old tilt.
        if (!in.cards.isEmpty() && (m_selectMode || jiggled)) {
            QList<EffectsFrame::Jiggle> rest;
            for (const auto& card : in.cards) {
                rest.append({0, 0, card.hoverDamp});
            }
            setCardJiggle(rest);
        }
    }
    applyEffectValues();
}

void FilmShelfView::stepEffects(double now)
{
    EffectsInputs in = effectsInputs();
    EffectsFrame frame;
    switch (m_fx.step(now, in, frame)) {
    case ShelfEffectsEngine::StepResult::undoExpired:
        if (onUndoExpired) {
            // The local copy stays alive even if the handler replaces onUndoExpired while it runs.
            const auto expired = onUndoExpired;
            expired();
        } else {
            // Nobody takes the offer down: the shelf does, so the frames can stop.
            setUndoAvailable(false, std::nullopt);
        }
        // The state has changed, so the engine is asked anew whether frames go on or stop.
        startEffects();
        return;
    case ShelfEffectsEngine::StepResult::collapsed:
        stopEffects();
        return;
    case ShelfEffectsEngine::StepResult::finished:
        stopEffects();
        // The paste button is reset first and then left out of the last frame, which would
        // otherwise overwrite the reset.
        m_pasteImage->resetPlusEffects();
        applyFrame(frame, false);
        return;
    case ShelfEffectsEngine::StepResult::frame:
        applyFrame(frame, true);
        return;
    }
}

void FilmShelfView::applyFrame(const EffectsFrame& frame, bool includePaste)
{
    if (includePaste) {
        m_pasteImage->plusBackingBlend = frame.plusBackingBlend;
        m_pasteImage->plusTintBlend = frame.plusTintBlend;
        m_pasteImage->plusRotateBlend = frame.plusRotateBlend;
        m_pasteImage->plusLandFlashAlpha = frame.plusLandFlashAlpha;
        m_pasteImage->plusLandRimAlpha = frame.plusLandRimAlpha;
        m_pasteImage->setFxScale(frame.pasteScale);
        if (frame.redisplayPaste) {
            m_pasteImage->update();
        }
    }
    m_manage->manageUndoRotation = frame.manageUndoRotation;
    m_manage->manageUndoBreath = frame.manageUndoBreath;
    m_manage->manageEchoActive = frame.manageEchoActive;
    m_manage->setFxScale(frame.manageScale);
    if (frame.redisplayManage) {
        m_manage->update();
    }
    m_actionFX->setValues(frame.layer, frame.layerHidden);
    // An empty list means the cards are left alone, not levelled; levelling takes explicit zero
    // entries, as in startEffects.
    if (!frame.jiggle.isEmpty()) {
        setCardJiggle(frame.jiggle);
    }
}

void FilmShelfView::setCardJiggle(const QList<EffectsFrame::Jiggle>& jiggle)
{
    for (qsizetype i = 0; i < m_cards.size() && i < jiggle.size(); ++i) {
        FilmCard* card = m_cards[i];
        card->jiggleAngle = jiggle[i].angle;
        card->jiggleBobY = jiggle[i].bobY;
        card->jiggleHoverDamp = jiggle[i].hoverDamp;
        card->applyHangTransform();
    }
}

// Ends the frames only: the widgets keep the values last written, and a caller that wants them at
// rest resets them itself.
void FilmShelfView::stopEffects()
{
    if (m_fxTask != 0) {
        clock().cancel(m_fxTask);
        m_fxTask = 0;
    }
    m_fx.stopFrames();
}

void FilmShelfView::applyEffectValues()
{
    applyFrame(m_fx.current(clock().uptime(), effectsInputs()), false);
}

void FilmShelfView::playPlusLanding()
{
    if (m_collapsed) {
        return;
    }
    const double now = clock().uptime();
    m_fx.playPlusLanding(now);
    startEffects();
    // Stepping at the same instant shows the first frame now instead of one interval later.
    stepEffects(now);
}

} // namespace vq::shelf
