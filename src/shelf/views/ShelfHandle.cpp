#include "shelf/views/ShelfHandle.h"

#include "foundation/Localized.h"
#include "skin/Fonts.h"

#include <QMouseEvent>
#include <QPainter>

namespace vq::shelf {

ShelfHandle::ShelfHandle(QWidget* parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("pirk-film-handle"));
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QAbstractButton::clicked, this, &ShelfHandle::handleClick);
    configure(0, false, 0, std::nullopt, std::nullopt);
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

void ShelfHandle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF pill = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(dark ? QColor(255, 255, 255, 60) : QColor(55, 66, 82, 60), 1));
    painter.setBrush(dark ? QColor(43, 45, 50) : QColor(255, 255, 255));
    painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    const QColor ink = dark ? QColor(232, 236, 244) : QColor(52, 62, 78);
    painter.setPen(ink);
    painter.setFont(interfaceFont(10.5, QFont::Medium));
    if (const auto zones = zoneLayout()) {
        painter.drawText(zones->grip, Qt::AlignCenter, localized(QStringLiteral("已选 {0} 张"), {m_state.comparisonCount}));
        for (int i = 0; i < 4; ++i) {
            painter.drawRect(zones->segments[i].adjusted(0.5, 0.5, -0.5, -0.5));
            painter.drawText(zones->segments[i], Qt::AlignCenter, multiActionLabel(kMultiActions[i]));
        }
        painter.drawEllipse(zones->close);
        painter.drawText(zones->close, Qt::AlignCenter, QStringLiteral("×"));
        return;
    }
    QString label = QStringLiteral("%1 / 10").arg(m_state.count);
    if (showsEmptyLabel()) {
        label += QStringLiteral("  ") + localized(QStringLiteral("截图会挂在这里"));
    }
    painter.drawText(pill, Qt::AlignCenter, label + (m_state.expanded ? QStringLiteral(" ˄") : QStringLiteral(" ˅")));
}

} // namespace vq::shelf
