// The effects engine played on the shelf view.
#include "shelf/views/ShelfViewEffects.h"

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

ShelfViewEffects::~ShelfViewEffects()
{
    // The clock's callback holds this, so the frame task must be cancelled before the object goes.
    // stop() leaves the view alone.
    stop();
}

EffectsInputs ShelfViewEffects::inputs() const
{
    EffectsInputs in;
    in.collapsed = m_view.collapsed();
    in.acceptingDrop = m_view.acceptingDrop();
    in.dropTargeted = m_view.dropTargeted();
    in.selectMode = m_view.selectMode();
    in.highlightUndo = m_view.manageButton()->highlightsUndo();
    // An offer without a deadline doesn't expire by itself. The deadline is a reference date, not
    // the clock's uptime that drives the frames.
    in.undoExpired = m_view.undoDiscardExpires() && referenceDateNow() >= *m_view.undoDiscardExpires();
    in.darkAppearance = m_view.darkAppearance();
    in.reducedMotion = skin::reducedMotion();
    // Button geometry is in the view's coordinates; the shift turns it into the effects layer's.
    const QRectF paste = QRectF(m_view.pasteButton()->geometry()).translated(-QPointF(m_view.actionFX()->pos()));
    const QRectF manage = QRectF(m_view.manageButton()->geometry()).translated(-QPointF(m_view.actionFX()->pos()));
    in.pasteCenter = paste.center();
    in.pasteWidth = paste.width();
    in.manageCenter = manage.center();
    in.manageWidth = manage.width();
    in.pasteScale = m_view.pasteButton()->fxScale();
    in.manageScale = m_view.manageButton()->fxScale();
    for (const FilmCard* card : m_view.cards()) {
        in.cards.append({card->record().isImage(), card->hot(), card->jiggleHoverDamp()});
    }
    return in;
}

bool ShelfViewEffects::isActive() const
{
    return m_engine.active(clock().uptime(), inputs());
}

// Can be called again when the view's state changes: it begins or keeps the frame task, or, when
// the engine has nothing to move, stops and puts the values at rest. Either way applyValues runs
// last.
void ShelfViewEffects::start()
{
    const double now = clock().uptime();
    const EffectsInputs in = inputs();
    // Read before the engine starts, because that call may end the jiggle, and the cards then need
    // straightening once.
    const bool jiggled = m_engine.jiggleStartedAt().has_value();
    m_engine.start(now, in);
    if (jiggled && !m_engine.jiggleStartedAt()) {
        QList<EffectsFrame::Jiggle> rest;
        for (const auto& card : in.cards) {
            rest.append({0, 0, card.hoverDamp});
        }
        setCardJiggle(rest);
    }
    if (m_engine.active(now, in)) {
        if (m_task == 0) {
            // The time is read again at each tick, so a late frame still steps to the right
            // moment.
            m_task = clock().every(kFrameInterval, [this] { step(clock().uptime()); });
        }
    } else {
        // Nothing moves: no frames, every value at rest.
        stop();
        m_engine.reset();
        m_view.pasteButton()->resetPlusEffects();
        m_view.manageButton()->setManageEchoActive(false);
        m_view.manageButton()->setFxScale(1.0);
        if (!in.cards.isEmpty() && (m_view.selectMode() || jiggled)) {
            QList<EffectsFrame::Jiggle> rest;
            for (const auto& card : in.cards) {
                rest.append({0, 0, card.hoverDamp});
            }
            setCardJiggle(rest);
        }
    }
    applyValues();
}

void ShelfViewEffects::step(double now)
{
    EffectsInputs in = inputs();
    EffectsFrame frame;
    switch (m_engine.step(now, in, frame)) {
    case ShelfEffectsEngine::StepResult::undoExpired:
        if (m_view.hears(&FilmShelfView::undoExpired)) {
            Q_EMIT m_view.undoExpired();
        } else {
            // Nobody takes the offer down: the shelf does, so the frames can stop.
            m_view.setUndoAvailable(false, std::nullopt);
        }
        // The offer may be gone now or still stand, so start() reads the inputs afresh and decides
        // whether frames go on.
        start();
        return;
    case ShelfEffectsEngine::StepResult::collapsed:
        stop();
        return;
    case ShelfEffectsEngine::StepResult::finished:
        stop();
        m_view.pasteButton()->resetPlusEffects();
        // The paste values are left out, as the frame's would overwrite the reset just made; the
        // other values still get their last frame.
        applyFrame(frame, false);
        return;
    case ShelfEffectsEngine::StepResult::frame:
        applyFrame(frame, true);
        return;
    }
}

void ShelfViewEffects::applyFrame(const EffectsFrame& frame, bool includePaste)
{
    if (includePaste) {
        m_view.pasteButton()->setPlusEffects(frame.plusBackingBlend, frame.plusTintBlend, frame.plusRotateBlend,
                                             frame.plusLandFlashAlpha, frame.plusLandRimAlpha);
        m_view.pasteButton()->setFxScale(frame.pasteScale);
        if (frame.redisplayPaste) {
            m_view.pasteButton()->update();
        }
    }
    m_view.manageButton()->setManageUndoMotion(frame.manageUndoRotation, frame.manageUndoBreath);
    m_view.manageButton()->setManageEchoActive(frame.manageEchoActive);
    m_view.manageButton()->setFxScale(frame.manageScale);
    if (frame.redisplayManage) {
        m_view.manageButton()->update();
    }
    m_view.actionFX()->setValues(frame.layer, frame.layerHidden);
    // An empty list leaves the cards in their last pose, which is why start() sends zero angles
    // itself to straighten them.
    if (!frame.jiggle.isEmpty()) {
        setCardJiggle(frame.jiggle);
    }
}

void ShelfViewEffects::setCardJiggle(const QList<EffectsFrame::Jiggle>& jiggle)
{
    // The shorter list decides, so a card without a jiggle entry keeps its pose.
    for (qsizetype i = 0; i < m_view.cards().size() && i < jiggle.size(); ++i) {
        FilmCard* card = m_view.cards()[i];
        card->setJiggle(jiggle[i].angle, jiggle[i].bobY, jiggle[i].hoverDamp);
        card->applyHangTransform();
    }
}

void ShelfViewEffects::stop()
{
    if (m_task != 0) {
        clock().cancel(m_task);
        m_task = 0;
    }
    m_engine.stopFrames();
}

void ShelfViewEffects::applyValues()
{
    applyFrame(m_engine.current(clock().uptime(), inputs()), false);
}

void ShelfViewEffects::playPlusLanding()
{
    if (m_view.collapsed()) {
        return;
    }
    const double now = clock().uptime();
    // Set before start(), so that the check for anything moving can take the landing into account.
    m_engine.playPlusLanding(now);
    start();
    // start() applies its values without the paste button's, so this step at the same instant puts
    // them on without waiting for the next tick.
    step(now);
}

} // namespace vq::shelf
