#pragma once

#include "shelf/views/EffectsLayer.h"
#include "shelf/views/HandleModel.h"
#include "shelf/views/StackDragImage.h"

#include <QAbstractButton>

#include <functional>

namespace vq::shelf {

// The pill at the top of the shelf: collapsed it shows the film count, expanded a click
// collapses the shelf, and in select mode it is the multi-selection bar. Geometry, texts and
// zones come from HandleModel; HandleDrawing paints it.
class ShelfHandle : public QAbstractButton, public Overhang {
    Q_OBJECT
public:
    explicit ShelfHandle(QWidget* parent = nullptr);
    ~ShelfHandle() override;

    const HandleState& state() const { return m_state; }
    bool dark() const { return m_dark; }
    void setDark(bool dark) { m_dark = dark; }
    void setFusedIslandGapWidth(double width);

    void configure(int count, bool expanded, int comparisonCount, std::optional<bool> selectMode,
                   std::optional<ShelfMultiAction> preferredMultiAction);
    double preferredWidth(std::optional<bool> expanded, std::optional<int> count, double maxWidth) const;
    std::optional<HandleZoneLayout> zoneLayout() const;
    std::optional<HandleZone> zoneAt(const QPointF& point) const;
    bool isGripAt(const QPointF& point) const;
    bool showsEmptyLabel() const;
    QString hintText(std::optional<QPointF> point, bool ignoringZones) const;
    // Flashes the accent ring (0.68 s) and swells the pill (0.26 s) when something lands on the
    // shelf; under reduced motion it only clears a running flash.
    void pulseAccent();
    double accentAlpha() const { return m_accentAlpha; }
    double swellScale() const { return m_swellScale; }
    bool accentRunning() const { return m_accentTask != 0; }

    // At the height of its swell the pill grows past its bounds; the effects layer then paints it.
    QRectF overhangRect() const override;
    void paintOverhang(QPainter& painter) const override;

    // The selection bar's zone a press began in; a drag-out lets go of the pointer state.
    const std::optional<HandleZone>& pressedZone() const { return m_pressedZone; }
    void setPressedZone(std::optional<HandleZone> zone) { m_pressedZone = zone; }
    void releasePointer();

    // What a stack drag carries: every film, or the chosen ones from the selection bar's grip.
    using StackProvider = std::function<QList<StackDragItem>()>;
    void setStackProviders(StackProvider everything, StackProvider chosen);
    QList<StackDragItem> stackForDragging(bool chosen) const;
    bool offersStack(bool chosen) const;

    // Whether the long press and the context menu are heard: unheard, neither is offered.
    bool hearsHide() const;
    bool hearsContextMenu() const;
    // Acts on a click: activated() outside select mode, else the zone's request under the
    // pointer (the zone checks are the caller's).
    void clickZone(std::optional<HandleZone> zone);

Q_SIGNALS:
    // A click outside select mode.
    void activated();
    void hideRequested();
    void contextMenuRequested(QPointF globalPoint);
    // The selection bar's zones.
    void compareRequested();
    void stitchVerticalRequested();
    void stitchHorizontalRequested();
    void airDropRequested();
    void clearComparisonRequested();
    // A stack drag began (true, no action) or ended (false, the drop's action).
    void stackDragChanged(bool active, Qt::DropActions operation);
    void selectedStackDragChanged(bool active, Qt::DropActions operation);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_dark = false;
    bool m_hot = false;
    std::optional<HandleZone> m_hoveredZone;
    std::optional<HandleZone> m_pressedZone;
    void paintHandle(QPainter& painter) const;
    void handleClick();
    void stepAccent();
    void stopAccent();

    HandleState m_state;
    QPointF m_pressPoint;
    double m_accentAlpha = 0;
    double m_swellScale = 1;
    double m_accentStart = 0;
    quint64 m_accentTask = 0;
    StackProvider m_stackProvider;
    StackProvider m_selectedStackProvider;
};

} // namespace vq::shelf
