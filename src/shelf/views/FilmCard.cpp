/*
 * Draws one film card and runs its short gestures and the turning ring of its recent border. State
 * setters and gestures change the hover, selection, sway and motion fields; painting then reads
 * them through currentTransform, currentOpacity and look. Two repeating clock tasks drive
 * repaints: one at 60 steps a second shared by the press and arrival motions, one at 30 for the
 * ring. A running motion owns the pose, and applyHangTransform takes it back once the motion ends.
 * User decisions leave as signals carrying the card's record.
 */
#include "shelf/views/FilmCard.h"

#include "foundation/Localized.h"
#include "foundation/Weakly.h"
#include "platform/Clock.h"
#include "platform/Screens.h"
#include "platform/Services.h"
#include "shelf/views/CardPointer.h"
#include "shelf/views/ShelfActionButton.h"
#include "skin/Motion.h"

#include <QMetaMethod>
#include <QPainter>
#include <QWindow>

#include <cmath>

namespace vq::shelf {

FilmCard::FilmCard(FilmRecord record, QImage thumbnail, int position, QWidget* parent)
    : QAbstractButton(parent), m_record(std::move(record)), m_thumbnail(std::move(thumbnail)), m_position(position)
{
    setFocusPolicy(Qt::NoFocus);
    applyRecordTexts();

    const QString discard = foundation::localized(QStringLiteral("丢弃"));
    m_removeButton = new ShelfActionButton(QStringLiteral("trash"), discard, discard, this);
    m_removeButton->resize(26, 26);
    // Hidden until setHot or setSelectMode shows it.
    m_removeButton->hide();
    // The lambda reads m_record when the button fires, so after a reposition the signal carries
    // the new record.
    connect(m_removeButton, &ShelfActionButton::triggered, this, [this] { Q_EMIT removeRequested(m_record); });
    connect(this, &QAbstractButton::clicked, this, &FilmCard::copyAction);
    new CardPointer(this);
}

// Without a provider the answer is the same as for a failed export: no URL.
std::optional<QUrl> FilmCard::exportForDragging() const
{
    return m_exportProvider ? m_exportProvider(m_record) : std::nullopt;
}

bool FilmCard::hearsSelectionHold() const
{
    return isSignalConnected(QMetaMethod::fromSignal(&FilmCard::selectionHeld));
}

void FilmCard::applyRecordTexts()
{
    const QString title = cardTitle(m_record, m_position);
    setText(title);
    setAccessibleName(title);
    setAccessibleDescription(cardHelp(m_record));
    setObjectName(cardIdentifier(m_record));
    setToolTip(title);
}

// Both fields are stored before the texts are rebuilt, because the title depends on record and
// position together. Running motions, hover and press state are left as they are, so a held card
// does not jump.
void FilmCard::reposition(FilmRecord record, int position)
{
    m_record = std::move(record);
    m_position = position;
    applyRecordTexts();
    update();
}

FilmCard::~FilmCard()
{
    // Gone while its drag-out runs (the drag outlives it): the press it began ends here.
    if (const CardPointer* pointer = CardPointer::of(*this); pointer && pointer->isDraggingOut()) {
        Q_EMIT interactionChanged(m_record, false);
    }
    // Both repeating tasks are cancelled here, so the clock keeps no entry for a card that is
    // gone.
    stopSweep();
    if (m_motionTask != 0) {
        platform::service<platform::Clock>().cancel(m_motionTask);
    }
}

bool FilmCard::hasMotion(CardMotion::Key key) const
{
    return key == CardMotion::Key::press ? m_pressMotion.has_value() : m_arrivalMotion.has_value();
}

void FilmCard::removeMotion(CardMotion::Key key)
{
    (key == CardMotion::Key::press ? m_pressMotion : m_arrivalMotion).reset();
    update();
}

// Plays the dip (down) or its release. m_pressPose holds the pose where the last press motion
// ends, so a release starts from the held dip, while a release that comes mid-dip starts from the
// pose reached so far.
void FilmCard::playPress(bool down)
{
    const double now = platform::service<platform::Clock>().uptime();
    const CardPose from = m_pressMotion ? m_pressMotion->poseAt(now) : m_pressPose;
    // Only after from was read: clearing the motion first would lose the pose it had reached, and
    // the card would jump.
    removeMotion(CardMotion::Key::press);
    if (m_suppressHover || skin::reducedMotion()) {
        m_pressPose = {};
        m_hangTransform = QTransform();
        update();
        return;
    }
    m_pressMotion = pressMotion(down, thumbnailRect(), from, now);
    // The model stays where the press ends until the release replaces it.
    m_pressPose = m_pressMotion->poses.last();
    // With the end pose stored as the hang transform, the card stays dipped after the motion
    // finishes, as applyHangTransform does nothing while the card is pressed down.
    m_hangTransform = cardPoseTransform(m_pressPose, m_pressMotion->pivot);
    runMotions();
}

void FilmCard::playLift()
{
    startGesture(liftMotion(thumbnailRect(), platform::service<platform::Clock>().uptime()));
}

void FilmCard::playSettleAnimation(bool returned)
{
    startGesture(settleMotion(returned, thumbnailRect(), platform::service<platform::Clock>().uptime()));
}

void FilmCard::startGesture(const CardMotion& motion)
{
    // A lift or settle replaces every running gesture and starts from the resting pose.
    removeMotion(CardMotion::Key::press);
    removeMotion(CardMotion::Key::arrival);
    m_pressPose = {};
    m_hangTransform = QTransform();
    if (m_suppressHover || skin::reducedMotion()) {
        return;
    }
    m_arrivalMotion = motion;
    runMotions();
}

// Unlike a lift or settle, this leaves a press motion in place; currentTransform prefers the
// arrival motion while both exist. The swing is built from the whole card's rect, not the
// thumbnail's.
void FilmCard::playArrivalSwing()
{
    removeMotion(CardMotion::Key::arrival);
    if (m_suppressHover || skin::reducedMotion()) {
        return;
    }
    m_arrivalMotion = arrivalMotion(QRectF(rect()), platform::service<platform::Clock>().uptime());
    runMotions();
}

// Starts the shared 60 Hz task unless it already runs, so a second motion joins the first one's
// task. The task is ended by motionStep, not by removeMotion.
void FilmCard::runMotions()
{
    update();
    if (m_motionTask != 0) {
        return;
    }
    m_motionTask = platform::service<platform::Clock>().every(
        1.0 / 60, foundation::weakly(*this, [](FilmCard& card) { card.motionStep(); }));
}

void FilmCard::motionStep()
{
    const double now = platform::service<platform::Clock>().uptime();
    for (std::optional<CardMotion>* motion : {&m_pressMotion, &m_arrivalMotion}) {
        if (*motion && (*motion)->finishedAt(now)) {
            motion->reset();
        }
    }
    // Repaints also on the step that ends a motion, so its last drawn frame gives way to the hang
    // transform.
    update();
    if (!m_pressMotion && !m_arrivalMotion) {
        platform::service<platform::Clock>().cancel(m_motionTask);
        m_motionTask = 0;
        // Both motions are empty by now, so the wind and jiggle values that changed during the
        // gesture take effect again, unless the card is still pressed or hover is suppressed.
        applyHangTransform();
    }
}

// The arrival slot, which lifts and settles use too, wins over the press, and the press over the
// resting hang transform. Each motion turns about its own pivot.
QTransform FilmCard::currentTransform() const
{
    const double now = platform::service<platform::Clock>().uptime();
    if (m_arrivalMotion) {
        return cardPoseTransform(m_arrivalMotion->poseAt(now), m_arrivalMotion->pivot);
    }
    if (m_pressMotion) {
        return cardPoseTransform(m_pressMotion->poseAt(now), m_pressMotion->pivot);
    }
    return m_hangTransform;
}

// Only the arrival slot can fade the card; a press leaves it opaque.
double FilmCard::currentOpacity() const
{
    return m_arrivalMotion ? m_arrivalMotion->opacityAt(platform::service<platform::Clock>().uptime()) : 1.0;
}

void FilmCard::copyAction()
{
    Q_EMIT copyRequested(m_record);
}

void FilmCard::setThumbnail(const QImage& thumbnail)
{
    m_thumbnail = thumbnail;
    update();
}

// The size is in image pixels; the fit functions receive displayScale next to it. A null image
// gives no size.
std::optional<QSizeF> FilmCard::thumbnailSize() const
{
    if (m_thumbnail.isNull()) {
        return std::nullopt;
    }
    return QSizeF(m_thumbnail.size());
}

// The window handle is missing until the native window is created, so the main screen answers
// before that, and 1 when there is no screen.
double FilmCard::displayScale() const
{
    if (const QWidget* top = window(); top && top->windowHandle() && top->windowHandle()->screen()) {
        return std::max(top->windowHandle()->devicePixelRatio(), 1.0);
    }
    if (const auto main = platform::service<platform::Screens>().mainScreen()) {
        return std::max(main->backingScaleFactor, 1.0);
    }
    return 1.0;
}

CardFit FilmCard::thumbnailFitSize(double boxWidth, double boxHeight) const
{
    return cardThumbnailFit(m_record, thumbnailSize(), displayScale(), boxWidth, boxHeight);
}

QRectF FilmCard::thumbnailRect() const
{
    const bool hovered = m_hot && !m_selectMode && !m_restingFrame.isEmpty();
    return cardThumbnailRect(m_record, thumbnailSize(), displayScale(), QSizeF(size()), hovered);
}

QRectF FilmCard::targetFrame() const
{
    return cardTargetFrame(m_restingFrame, m_hot, m_selectMode, skin::reducedMotion());
}

// Hovering first stills the card: an arrival motion and the wind angle are dropped even when the
// card is already hot or hover is suppressed. Suppression blocks only turning hot; turning cold
// still goes through.
void FilmCard::setHot(bool hot, bool animated)
{
    Q_UNUSED(animated);
    if (hot) {
        if (m_arrivalMotion) {
            removeMotion(CardMotion::Key::arrival);
        }
        if (m_windAngle != 0) {
            m_windAngle = 0;
            applyHangTransform();
        }
        if (m_suppressHover) {
            return;
        }
    }
    if (hot == m_hot) {
        return;
    }
    m_hot = hot;
    m_removeButton->setVisible(m_hot || m_selectMode);
    if (m_hot) {
        raise();
    }
    if (!m_restingFrame.isEmpty()) {
        // m_hot must already be stored, as targetFrame reads it. Before the first layout there is
        // no resting frame to grow from, so the geometry stays.
        setGeometry(targetFrame().toAlignedRect());
    }
    update();
}

// Leaving select mode also resets the hover damping to 1, which stillJiggle keeps.
void FilmCard::setSelectMode(bool selectMode)
{
    if (selectMode == m_selectMode) {
        return;
    }
    m_selectMode = selectMode;
    m_removeButton->setCompactMinusStyle(selectMode);
    m_removeButton->setVisible(m_selectMode || m_hot);
    if (!selectMode) {
        m_jiggleAngle = 0;
        m_jiggleBobY = 0;
        m_jiggleHoverDamp = 1.0;
        applyHangTransform();
    }
    if (!m_restingFrame.isEmpty()) {
        setGeometry(targetFrame().toAlignedRect());
    }
    // Called directly because the button's frame depends on the mode too, and setGeometry sends no
    // resize event when the size stays the same.
    placeRemoveButton();
    updateRecentBorder();
    update();
}

void FilmCard::setJiggle(double angle, double bobY, double hoverDamp)
{
    m_jiggleAngle = angle;
    m_jiggleBobY = bobY;
    m_jiggleHoverDamp = hoverDamp;
}

void FilmCard::stillJiggle()
{
    m_jiggleAngle = 0;
    m_jiggleBobY = 0;
}

QString FilmCard::comparisonTitle() const
{
    return foundation::localized(m_comparisonIndex ? QStringLiteral("取消选择") : QStringLiteral("选择图片"));
}

// The count is stored even when false is returned, so a caller that acts only on true misses a
// change of count alone; comparisonTitle depends only on the index.
bool FilmCard::setComparisonPlace(std::optional<int> index, int count)
{
    m_comparisonCount = count;
    if (m_comparisonIndex == index) {
        return false;
    }
    m_comparisonIndex = index;
    return true;
}

void FilmCard::applyHangTransform()
{
    // A press or a gesture owns the transform while it runs.
    if (m_suppressHover || m_isPressedDown || m_pressMotion || m_arrivalMotion) {
        return;
    }
    const QTransform transform =
        cardHangTransform({thumbnailRect(), m_selectMode, m_windAngle, m_jiggleAngle, m_jiggleBobY});
    if (transform != m_hangTransform) {
        m_hangTransform = transform;
        update();
    }
}

// A request made in select mode or on a card chosen for comparison is stored as false, so the
// border does not appear by itself afterwards. A border already showing keeps its flag when select
// mode begins and is only left undrawn.
void FilmCard::setRecentBorderVisible(bool visible)
{
    if (visible && (m_selectMode || m_comparisonIndex)) {
        visible = false;
    }
    if (visible != m_showsRecentBorder) {
        m_showsRecentBorder = visible;
        update();
    }
    updateRecentBorder();
}

void FilmCard::updateRecentBorder()
{
    // The colour ring turns once every 4.2 s while the border shows on a visible card and
    // motion is allowed; it stands still otherwise.
    const bool turning =
        m_showsRecentBorder && !m_selectMode && !m_comparisonIndex && isVisible() && !skin::reducedMotion();
    if (!turning) {
        // m_sweepTurn survives the stop, so the ring stands where it was and can go on from there.
        stopSweep();
        update();
        return;
    }
    if (m_sweepTask != 0) {
        return;
    }
    auto& clock = platform::service<platform::Clock>();
    // Back-dates the start so the turn continues without a jump: a ring stopped at half a turn
    // (pi) gets a start 2.1 s in the past.
    m_sweepStart = clock.uptime() - m_sweepTurn / (2 * M_PI) * 4.2;
    m_sweepTask = clock.every(1.0 / 30, foundation::weakly(*this, [](FilmCard& card) {
                                  const double elapsed =
                                      platform::service<platform::Clock>().uptime() - card.m_sweepStart;
                                  // The remainder keeps the angle below one full turn: 6.3 s
                                  // elapsed is 1.5 turns, which leaves 0.5, so pi.
                                  card.m_sweepTurn = std::fmod(elapsed / 4.2, 1.0) * 2 * M_PI;
                                  card.updateRecentRing();
                              }));
}

void FilmCard::updateRecentRing()
{
    // Only the ring changes as it turns: its bands are repainted, where the card's pose puts
    // them, and the picture and the shelf beneath stay as they are.
    const QTransform pose = currentTransform();
    QRegion bands;
    for (const QRectF& band : recentRingBands(thumbnailRect())) {
        // Rounded outwards and widened by one pixel for soft edges: a band from 10.3 to 20.6
        // repaints 9 to 22.
        bands += pose.mapRect(band).toAlignedRect().adjusted(-1, -1, 1, 1);
    }
    update(bands);
}

void FilmCard::stopSweep()
{
    if (m_sweepTask != 0) {
        platform::service<platform::Clock>().cancel(m_sweepTask);
        m_sweepTask = 0;
    }
}

void FilmCard::hideEvent(QHideEvent* event)
{
    QAbstractButton::hideEvent(event);
    stopSweep();
    // The cached picture and border are rebuilt on demand by paintEvent, so dropping them costs
    // only a redraw.
    m_pictureRelease.hidden([this] {
        m_picture.clear();
        m_borderCache = {};
    });
}

void FilmCard::showEvent(QShowEvent* event)
{
    QAbstractButton::showEvent(event);
    m_pictureRelease.shown();
    updateRecentBorder();
}

// Only a hovered card higher than 44 gets a larger box: at a height of 100 it is 92, or
// kCardBoxHeight if that is more.
CardFit FilmCard::currentFit() const
{
    const bool hovered = m_hot && !m_selectMode && !m_restingFrame.isEmpty() && height() > 44;
    const double box = hovered ? std::max(height() - 8.0, kCardBoxHeight) : kCardBoxHeight;
    return thumbnailFitSize(width(), box);
}

CardLook FilmCard::look() const
{
    CardLook look;
    look.record = m_record;
    look.thumbnail = m_thumbnail;
    look.film = thumbnailRect();
    look.imageSize = currentFit().imageSize;
    look.dark = m_dark;
    look.hot = m_hot;
    look.pressed = m_isPressedDown;
    look.draggingOut = m_isDraggingOut;
    look.selectMode = m_selectMode;
    look.comparisonIndex = m_comparisonIndex;
    return look;
}

// The painter must be in the parent's coordinates, since pos() is relative to the parent. The pose
// is combined with that translation, and the opacity multiplied, so the shadow follows the card
// through its gestures.
void FilmCard::paintShadow(QPainter& painter) const
{
    painter.save();
    painter.translate(QPointF(pos()));
    painter.setTransform(currentTransform(), true);
    painter.setOpacity(painter.opacity() * currentOpacity());
    drawFilmCardShadow(painter, look());
    painter.restore();
}

void FilmCard::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    // Both the button's frame and the hang transform derive from thumbnailRect, which changes with
    // the card's size.
    placeRemoveButton();
    applyHangTransform();
}

// The frame comes from the thumbnail without its pose: the button is a child widget and does not
// swing with the picture.
void FilmCard::placeRemoveButton()
{
    const QRectF frame = cardRemoveButtonFrame(thumbnailRect(), QRectF(rect()), m_selectMode);
    m_removeButton->setGeometry(frame.toAlignedRect());
}

void FilmCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Pose and opacity are set on the painter and are not part of the look, so a swinging card
    // keeps the same picture key.
    painter.setTransform(currentTransform());
    painter.setOpacity(currentOpacity());
    const CardLook current = look();
    m_picture.paint(painter, QRectF(rect()), cardPictureKey(current),
                    [&current](QPainter& p) { drawFilmCard(p, current, defaultTextMeasure(), false); });
    // The ring is drawn over the cached picture, not into it, so its turning leaves that picture
    // valid.
    if (m_showsRecentBorder && !m_selectMode && !m_comparisonIndex) {
        drawRecentBorder(painter, current.film, {true, m_sweepTurn, skin::reducedMotion(), m_isDraggingOut},
                         &m_borderCache);
    }
}

} // namespace vq::shelf
