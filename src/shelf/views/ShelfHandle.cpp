#include "shelf/views/ShelfHandle.h"

#include "foundation/Localized.h"
#include "platform/Clock.h"
#include "platform/Services.h"
#include "shelf/views/HandleDrawing.h"
#include "skin/Motion.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace vq::shelf {

ShelfHandle::ShelfHandle(QWidget* parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("pirk-film-handle"));
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QAbstractButton::clicked, this, &ShelfHandle::handleClick);
    configure(0, false, 0, std::nullopt, std::nullopt);
}

ShelfHandle::~ShelfHandle()
{
    if (m_accentTask != 0) {
        platform::service<platform::Clock>().cancel(m_accentTask);
    }
}

void ShelfHandle::pulseAccent()
{
    stopAccent();
    if (reducedMotion()) {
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
    QPointer<ShelfHandle> self(this);
    m_accentTask = clock.every(1.0 / 30, [self] {
        if (self) {
            self->stepAccent();
        }
    });
}

void ShelfHandle::stepAccent()
{
    const double elapsed = platform::service<platform::Clock>().uptime() - m_accentStart;
    m_swellScale = handleSwellAt(elapsed);
    m_accentAlpha = accentAlphaAt(elapsed);
    if (elapsed >= kAccentDuration) {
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

void ShelfHandle::configure(int count, bool expanded, int comparisonCount, std::optional<bool> selectMode,
                            std::optional<ShelfMultiAction> preferredMultiAction)
{
    m_state.count = count;
    m_state.expanded = expanded;
    m_state.comparisonCount = comparisonCount;
    m_state.selectMode = selectMode.value_or(comparisonCount > 0);
    if (preferredMultiAction) {
        m_state.preferredMultiAction = *preferredMultiAction;
    }
    if (!m_state.inSelectionState()) {
        hoveredZone.reset();
        pressedZone.reset();
    }
    const QString title = handleTitle(m_state);
    setText(title);
    setAccessibleName(title);
    setAccessibleDescription(hintText(std::nullopt, true));
    setToolTip(expanded ? QString() : hintText(std::nullopt, true));
    update();
}

double ShelfHandle::preferredWidth(std::optional<bool> expanded, std::optional<int> count, double maxWidth) const
{
    return handlePreferredWidth(m_state, expanded, count, maxWidth, defaultTextMeasure());
}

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

QString ShelfHandle::hintText(std::optional<QPointF> point, bool ignoringZones) const
{
    std::optional<HandleZone> zone;
    if (!ignoringZones && point) {
        zone = zoneAt(*point);
    }
    return handleHintText(m_state, zone);
}

void ShelfHandle::handleClick()
{
    // In the selection bar a click acts on the zone it landed on; elsewhere it is the pill click.
    if (!m_state.inSelectionState()) {
        if (invoke) {
            invoke();
        }
        return;
    }
    const QPointF point = mapFromGlobal(QCursor::pos()).toPointF();
    const auto zone = zoneAt(point);
    std::function<void()> action;
    if (zone == HandleZone::stitchVertical) {
        action = onStitchVertical;
    } else if (zone == HandleZone::stitchHorizontal) {
        action = onStitchHorizontal;
    } else if (zone == HandleZone::compare) {
        action = onCompare;
    } else if (zone == HandleZone::airDrop) {
        action = onAirDrop;
    } else if (zone == HandleZone::exit) {
        action = onClearComparison;
    }
    if (action) {
        action();
    }
}

void ShelfHandle::paintHandle(QPainter& painter) const
{
    if (m_swellScale != 1) {
        const QPointF centre = QRectF(rect()).center();
        painter.translate(centre);
        painter.scale(m_swellScale, m_swellScale);
        painter.translate(-centre);
    }
    HandleLook look;
    look.state = m_state;
    look.dark = dark;
    look.active = hot || isDown();
    look.accentAlpha = m_accentAlpha;
    look.showsEmptyLabel = showsEmptyLabel();
    look.zones = zoneLayout();
    look.hoveredZone = hoveredZone;
    look.pressedZone = pressedZone;
    drawHandle(painter, look, QSizeF(size()));
}

void ShelfHandle::paintEvent(QPaintEvent*)
{
    if (overhangCarried() && !overhangRect().isEmpty()) {
        return;  // swollen past its bounds: the effects layer paints it whole
    }
    QPainter painter(this);
    paintHandle(painter);
}

QRectF ShelfHandle::overhangRect() const
{
    return isHidden() ? QRectF() : swollen(QRectF(rect()), m_swellScale);
}

void ShelfHandle::paintOverhang(QPainter& painter) const
{
    paintHandle(painter);
}

} // namespace vq::shelf
