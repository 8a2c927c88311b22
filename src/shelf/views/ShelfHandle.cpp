/*
 * Runs the shelf's pill button from one HandleState, which sizing, hit testing, hints and painting
 * all read. configure() replaces the counts and the mode and then refreshes the texts made from
 * them. A click passes through handleClick() to clickZone(), which turns it into at most one
 * signal. pulseAccent() starts a clock task whose steps set the swell and the ring's alpha until
 * the time is up. Painting uses these values either in paintEvent() or, for a pill swollen past
 * its bounds, in paintOverhang().
 */
#include "shelf/views/ShelfHandle.h"

#include "foundation/Localized.h"
#include "foundation/Weakly.h"
#include "platform/Clock.h"
#include "platform/Services.h"
#include "shelf/views/HandleDrawing.h"
#include "skin/Motion.h"

#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace vq::shelf {

ShelfHandle::ShelfHandle(QWidget* parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("pirk-film-handle"));
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QAbstractButton::clicked, this, &ShelfHandle::handleClick);
    // Gives the pill its title and accessible texts for an empty, collapsed shelf until the owner
    // configures it.
    configure(0, false, 0, std::nullopt, std::nullopt);
}

// A task id of 0 means that no flash is running; otherwise the repeating task has to end with the
// pill.
ShelfHandle::~ShelfHandle()
{
    if (m_accentTask != 0) {
        platform::service<platform::Clock>().cancel(m_accentTask);
    }
}

void ShelfHandle::pulseAccent()
{
    // A flash still running is stopped first, so its task id isn't overwritten and two tasks never
    // step the same pill.
    stopAccent();
    if (skin::reducedMotion()) {
        // stopAccent() resets the swell but not the alpha, and no further step would bring the
        // alpha down, so it is cleared here.
        m_accentAlpha = 0;
        m_swellScale = 1;
        update();
        overhangChanged();
        return;
    }
    auto& clock = platform::service<platform::Clock>();
    m_accentAlpha = 0.95;
    m_accentStart = clock.uptime();
    update();
    m_accentTask = clock.every(1.0 / 30, foundation::weakly(*this, [](ShelfHandle& handle) { handle.stepAccent(); }));
}

// Swell and alpha come from the time elapsed, not from a count of steps, so late ticks don't
// stretch the flash.
void ShelfHandle::stepAccent()
{
    const double elapsed = platform::service<platform::Clock>().uptime() - m_accentStart;
    m_swellScale = handleSwellAt(elapsed);
    m_accentAlpha = accentAlphaAt(elapsed);
    if (elapsed >= kAccentDuration) {
        // Stopping sets the scale back to exactly 1 before the repaint and the overhang notice
        // below, so both work from the final size.
        stopAccent();
    }
    update();
    overhangChanged();
}

void ShelfHandle::stopAccent()
{
    if (m_accentTask != 0) {
        platform::service<platform::Clock>().cancel(m_accentTask);
        m_accentTask = 0;
    }
    m_swellScale = 1;
}

void ShelfHandle::setFusedIslandGapWidth(double width)
{
    if (m_state.fusedIslandGapWidth != width) {
        m_state.fusedIslandGapWidth = width;
        update();
    }
}

void ShelfHandle::releasePointer()
{
    m_hot = false;
    m_hoveredZone.reset();
    m_pressedZone.reset();
}

void ShelfHandle::configure(int count, bool expanded, int comparisonCount, std::optional<bool> selectMode,
                            std::optional<ShelfMultiAction> preferredMultiAction)
{
    m_state.count = count;
    m_state.expanded = expanded;
    m_state.comparisonCount = comparisonCount;
    // Without an explicit mode the count decides: 2 compared films mean select mode, 0 mean none.
    // A given value wins, even true with a count of 0.
    m_state.selectMode = selectMode.value_or(comparisonCount > 0);
    // Leaving the action out keeps the one set earlier.
    if (preferredMultiAction) {
        m_state.preferredMultiAction = *preferredMultiAction;
    }
    // Zones belong to the selection bar. Clearing them here keeps an old hover or press from
    // showing when the bar comes back.
    if (!m_state.inSelectionState()) {
        m_hoveredZone.reset();
        m_pressedZone.reset();
    }
    const QString title = handleTitle(m_state);
    setText(title);
    setAccessibleName(title);
    setAccessibleDescription(hintText(std::nullopt, true));
    // An expanded shelf shows no tooltip, while the accessible description keeps the hint in both
    // states.
    setToolTip(expanded ? QString() : hintText(std::nullopt, true));
    update();
}

double ShelfHandle::preferredWidth(std::optional<bool> expanded, std::optional<int> count, double maxWidth) const
{
    return handlePreferredWidth(m_state, expanded, count, maxWidth, defaultTextMeasure());
}

// Uses the same state, bounds and text measure as zoneAt(), so that the zones painted are the
// zones hit.
std::optional<HandleZoneLayout> ShelfHandle::zoneLayout() const
{
    return handleZoneLayout(m_state, QRectF(rect()), defaultTextMeasure());
}

std::optional<HandleZone> ShelfHandle::zoneAt(const QPointF& point) const
{
    return handleZoneAt(m_state, QRectF(rect()), point, defaultTextMeasure());
}

bool ShelfHandle::isGripAt(const QPointF& point) const
{
    return handleIsGripAt(m_state, QRectF(rect()), point, defaultTextMeasure());
}

bool ShelfHandle::showsEmptyLabel() const
{
    return handleShowsEmptyLabel(m_state, width());
}

// Zone wording needs both a point and ignoringZones false; otherwise the general hint for the
// current state is returned.
QString ShelfHandle::hintText(std::optional<QPointF> point, bool ignoringZones) const
{
    std::optional<HandleZone> zone;
    if (!ignoringZones && point) {
        zone = zoneAt(*point);
    }
    return handleHintText(m_state, zone);
}

// clicked() carries no position, so the cursor is asked where it is at this moment.
void ShelfHandle::handleClick()
{
    // In the selection bar a click acts on the zone it landed on; elsewhere it is the pill click.
    clickZone(m_state.inSelectionState() ? zoneAt(mapFromGlobal(QCursor::pos()).toPointF()) : std::nullopt);
}

void ShelfHandle::clickZone(std::optional<HandleZone> zone)
{
    if (!m_state.inSelectionState()) {
        Q_EMIT activated();
        return;
    }
    // An empty zone equals none of these, so a click between the zones emits nothing.
    if (zone == HandleZone::stitchVertical) {
        Q_EMIT stitchVerticalRequested();
    } else if (zone == HandleZone::stitchHorizontal) {
        Q_EMIT stitchHorizontalRequested();
    } else if (zone == HandleZone::compare) {
        Q_EMIT compareRequested();
    } else if (zone == HandleZone::airDrop) {
        Q_EMIT airDropRequested();
    } else if (zone == HandleZone::exit) {
        Q_EMIT clearComparisonRequested();
    }
}

void ShelfHandle::setStackProviders(StackProvider everything, StackProvider chosen)
{
    m_stackProvider = std::move(everything);
    m_selectedStackProvider = std::move(chosen);
}

// The provider is called anew for each request, and an unset one gives an empty list.
// offersStack() answers whether there is one without building the list.
QList<StackDragItem> ShelfHandle::stackForDragging(bool chosen) const
{
    const StackProvider& provider = chosen ? m_selectedStackProvider : m_stackProvider;
    return provider ? provider() : QList<StackDragItem>();
}

bool ShelfHandle::offersStack(bool chosen) const
{
    return bool(chosen ? m_selectedStackProvider : m_stackProvider);
}

bool ShelfHandle::hearsHide() const
{
    // isSignalConnected() is protected in QObject, so outside callers need this method to ask.
    return isSignalConnected(QMetaMethod::fromSignal(&ShelfHandle::hideRequested));
}

bool ShelfHandle::hearsContextMenu() const
{
    return isSignalConnected(QMetaMethod::fromSignal(&ShelfHandle::contextMenuRequested));
}

void ShelfHandle::paintHandle(QPainter& painter) const
{
    // Moving the origin to the centre makes the pill grow evenly: at scale 1.1 a pill 100 wide
    // spans -5 to 105.
    if (m_swellScale != 1) {
        const QPointF centre = QRectF(rect()).center();
        painter.translate(centre);
        painter.scale(m_swellScale, m_swellScale);
        painter.translate(-centre);
    }
    HandleLook look;
    look.state = m_state;
    look.dark = m_dark;
    look.active = m_hot || isDown();
    look.accentAlpha = m_accentAlpha;
    look.showsEmptyLabel = showsEmptyLabel();
    look.zones = zoneLayout();
    look.hoveredZone = m_hoveredZone;
    look.pressedZone = m_pressedZone;
    drawHandle(painter, look, QSizeF(size()));
}

void ShelfHandle::paintEvent(QPaintEvent*)
{
    if (overhangCarried() && !overhangRect().isEmpty()) {
        return; // swollen past its bounds: the effects layer paints it whole
    }
    QPainter painter(this);
    paintHandle(painter);
}

QRectF ShelfHandle::overhangRect() const
{
    // A hidden pill claims no overhang, so a swell still under way asks for no drawing outside it.
    return isHidden() ? QRectF() : swollen(QRectF(rect()), m_swellScale);
}

void ShelfHandle::paintOverhang(QPainter& painter) const
{
    paintHandle(painter);
}

} // namespace vq::shelf
