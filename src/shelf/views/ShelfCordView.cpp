/*
 * Paints the cord from a snapshot of stored state and runs two repeating clock tasks that change
 * that state. One lets a pluck die away; the other advances the hanger snaps, and a snap reaching
 * its moment starts a pluck, so the second motion feeds the first. Each step stores new values and
 * then repaints the band alone. A task id of 0 means that motion is not running.
 */
#include "shelf/views/ShelfCordView.h"

#include "foundation/Weakly.h"
#include "platform/Clock.h"
#include "platform/Services.h"
#include "skin/Motion.h"

#include <QPainter>
#include <QPointer>

#include <algorithm>

namespace vq::shelf {
namespace {

// The interval sets only how often a step runs. Progress is taken from the clock's uptime, so a
// late step jumps ahead and the motion keeps its length.
constexpr double kFrame = 1.0 / 60;

platform::Clock& clock()
{
    return platform::service<platform::Clock>();
}

} // namespace

ShelfCordView::ShelfCordView(QWidget* parent) : skin::FlippedView(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

ShelfCordView::~ShelfCordView()
{
    for (quint64 task : {m_pluckTask, m_snapTask}) {
        if (task != 0) {
            clock().cancel(task);
        }
    }
}

double ShelfCordView::cordY(double x, double width, double topOffset)
{
    return cordRestY(x, width, topOffset);
}

void ShelfCordView::setHangers(QList<QRectF> cardFrames, QList<double> windAngles)
{
    m_cardFrames = std::move(cardFrames);
    m_windAngles = std::move(windAngles);
}

double ShelfCordView::cordYAt(double x) const
{
    // The qualifier is needed: inside the class the static member cordY hides the free function
    // that also takes the pluck.
    return shelf::cordY(x, width(), m_topOffset, m_pluck);
}

void ShelfCordView::pluck(double x, double displacement)
{
    if (m_pluckTask != 0) {
        clock().cancel(m_pluckTask);
        m_pluckTask = 0;
    }
    // A pluck that was running has lost its task above, so pluckStop here only flattens the bend
    // it left behind.
    if (skin::reducedMotion() || width() <= 40) {
        pluckStop();
        return;
    }
    m_pluck = {x, displacement};
    // The starting amplitude is kept apart because each step overwrites m_pluck.displacement;
    // every step computes from the original value, not from the last result.
    m_pluckAmplitude = displacement;
    m_pluckStart = clock().uptime();
    updateBand();
    m_pluckTask = clock().every(kFrame, foundation::weakly(*this, [](ShelfCordView& cord) { cord.pluckStep(); }));
}

void ShelfCordView::pluckStep()
{
    const double t = clock().uptime() - m_pluckStart;
    if (t >= kPluckDuration || skin::reducedMotion()) {
        pluckStop();
        return;
    }
    m_pluck.displacement = pluckDisplacementAt(m_pluckAmplitude, t);
    updateBand();
}

void ShelfCordView::pluckStop()
{
    if (m_pluckTask != 0) {
        clock().cancel(m_pluckTask);
        m_pluckTask = 0;
    }
    // A zero displacement is the cord at rest, so stopping twice costs no second repaint.
    if (m_pluck.displacement != 0) {
        m_pluck.displacement = 0;
        updateBand();
    }
}

void ShelfCordView::startSnaps(const QList<HangerSnap>& snaps, bool ignoringReduceMotion)
{
    if (snaps.isEmpty() || width() <= 40 || (skin::reducedMotion() && !ignoringReduceMotion)) {
        return;
    }
    const double now = clock().uptime();
    m_snapReferenceNow = now;
    for (qsizetype i = 0; i < snaps.size(); ++i) {
        // Delays run 0, 0.012, 0.024 and so on up to 0.06 s, reached by the sixth snap; later ones
        // in the same batch go together with it.
        m_snaps.append({snaps[i], now, std::min(double(i) * 0.012, 0.06), false});
    }
    updateBand();
    // Snaps added while the task runs simply join its list, so there is one task at a time.
    if (m_snapTask == 0) {
        m_snapIgnoresReduceMotion = ignoringReduceMotion;
        m_snapTask = clock().every(kFrame, foundation::weakly(*this, [](ShelfCordView& cord) { cord.snapStep(); }));
    }
}

void ShelfCordView::snapStep()
{
    if (!m_snapIgnoresReduceMotion && skin::reducedMotion()) {
        stopSnaps();
        return;
    }
    const double now = clock().uptime();
    m_snapReferenceNow = now;
    QList<ActiveHangerSnap> kept;
    QList<double> snapped;
    // The loop works on copies: the plucked mark lasts only because the copy goes into kept, which
    // then replaces m_snaps.
    for (ActiveHangerSnap snap : std::as_const(m_snaps)) {
        // Negative until the snap's delay has passed: a third snap with delay 0.024 starts at
        // -0.024, and is kept but not yet plucked.
        const double e = now - snap.startedAt - snap.delay;
        // Tested before the end of the snap, so one late step that passes both moments still
        // plucks the cord. The mark prevents a second pluck on later steps.
        if (e >= kSnapMoment && !snap.plucked) {
            snap.plucked = true;
            snapped.append(width() / 2 + snap.shape.clipOffsetX);
        }
        if (e < kSnapEnd) {
            kept.append(snap);
        }
    }
    m_snaps = kept;
    if (!snapped.isEmpty()) {
        // Snaps that reach their moment in the same step share one pluck.
        double sum = 0;
        for (double x : std::as_const(snapped)) {
            sum += x;
        }
        // The shared pluck starts at the mean position: snaps at x 100 and 140 pluck once at 120.
        pluck(sum / double(snapped.size()), -4);
    }
    updateBand();
    if (m_snaps.isEmpty()) {
        clock().cancel(m_snapTask);
        m_snapTask = 0;
        m_snapReferenceNow.reset();
    }
}

void ShelfCordView::stopSnaps()
{
    if (m_snapTask != 0) {
        clock().cancel(m_snapTask);
        m_snapTask = 0;
    }
    m_snapReferenceNow.reset();
    if (!m_snaps.isEmpty()) {
        m_snaps.clear();
        updateBand();
    }
}

// With a top offset of 10 and a lowest card top at 60, the bottom is max(50, 68) = 68, unless the
// view is shorter.
QRectF ShelfCordView::band() const
{
    // The cord sags 3 pt and a pluck bends it a few more; the strings reach the cards' tops; a
    // snap's burst spreads about 18 pt around where the card's top hung, 9.5 pt lower.
    double bottom = m_topOffset + 40;
    for (const QRectF& frame : m_cardFrames) {
        bottom = std::max(bottom, frame.top() + 8);
    }
    if (m_incomingDropSlot) {
        bottom = std::max(bottom, m_incomingDropSlot->top() + 12);
    }
    for (const ActiveHangerSnap& snap : std::as_const(m_snaps)) {
        bottom = std::max(bottom, snap.shape.endY + 40);
    }
    return QRectF(0, 0, width(), std::min(bottom, double(height())));
}

void ShelfCordView::updateBand()
{
    // Rounds outwards to whole pixels, so fractional edges are repainted too.
    update(band().toAlignedRect());
}

// Qt's lists share their data until one is changed, so taking this snapshot for each paint copies
// little.
CordLook ShelfCordView::look() const
{
    CordLook look;
    look.width = width();
    look.height = height();
    look.topOffset = m_topOffset;
    look.dark = m_dark;
    look.pluck = m_pluck;
    look.cardFrames = m_cardFrames;
    look.windAngles = m_windAngles;
    look.unclippedIndices = m_unclippedIndices;
    look.incomingDropSlot = m_incomingDropSlot;
    look.incomingDropTargeted = m_incomingDropTargeted;
    look.controlOutlines = m_controlOutlines;
    look.snaps = m_snaps;
    // While snaps run, painting uses the time of their last step, so a repaint between steps does
    // not move them.
    look.now = m_snapReferenceNow.value_or(clock().uptime());
    return look;
}

void ShelfCordView::hideEvent(QHideEvent* event)
{
    FlippedView::hideEvent(event);
    m_pictureRelease.hidden([this] { m_restingLayer.clear(); });
}

void ShelfCordView::showEvent(QShowEvent* event)
{
    FlippedView::showEvent(event);
    m_pictureRelease.shown();
}

void ShelfCordView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawCord(painter, look(), &m_restingLayer);
}

} // namespace vq::shelf
