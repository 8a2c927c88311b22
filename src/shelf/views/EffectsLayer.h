#pragma once

#include "skin/FlippedView.h"

#include <QList>
#include <QPointF>
#include <QPointer>
#include <QRectF>

#include <functional>
#include <optional>

class QPainter;

namespace vq::shelf {

// The values of the paste and manage buttons' effects that reach beyond their discs.
struct EffectsLayerValues {
    bool dark = false;
    QPointF plusCenter;
    double plusBaseRadius = 11.5;
    double plusScale = 1;
    double plusDrag = 0;
    double plusPhase = 0;
    std::optional<double> plusLandElapsed;
    QPointF manageCenter;
    double manageBaseRadius = 11.5;
    double manageScale = 1;
    bool manageUndoActive = false;
    double manageUndoElapsed = 0;
    std::optional<double> manageEchoElapsed;

    // Anything to draw at all.
    bool showsSomething() const { return plusDrag > 0.01 || plusLandElapsed || manageEchoElapsed; }
    // Where the drawing can reach (empty when nothing shows).
    QRectF paintBounds() const;
};

// The drop glow, shimmer and dashed rim around the paste button, its landing rings and the
// manage button's echo rings.
void drawEffectsLayer(QPainter& painter, const EffectsLayerValues& values);

class ShelfActionFXView;

// A view whose drawing reaches past its own bounds at times: a round button swelling under the
// effects, the handle's swell, the status pill's echo rings. A widget's painting is clipped to
// its bounds, so while it overhangs, the effects layer above the shelf paints that drawing for
// it, unclipped.
class Overhang {
public:
    virtual ~Overhang() = default;
    // What the view draws beyond its bounds now, in its own coordinates; empty when nothing.
    virtual QRectF overhangRect() const = 0;
    // Paints that drawing, in the view's own coordinates.
    virtual void paintOverhang(QPainter& painter) const = 0;
    // A layer carries this view's overhang (the view then leaves that drawing to it).
    bool overhangCarried() const { return bool(m_carrier); }
    // The area a view of bounds covers when scaled about its centre: empty unless it grows.
    static QRectF swollen(const QRectF& bounds, double scale);

protected:
    // Asks the carrying layer to repaint where the overhang was and where it is now.
    void overhangChanged() const;

private:
    friend class ShelfActionFXView;
    std::function<void()> m_carrier;
};

// A transparent, click-through view over the shelf that draws those rings and the overhangs of
// the views it carries; it has no timing of its own: the effects engine writes its values every
// frame, and it shows only while something is to be seen.
class ShelfActionFXView : public skin::FlippedView {
    Q_OBJECT
public:
    explicit ShelfActionFXView(QWidget* parent = nullptr);
    ~ShelfActionFXView() override;

    const EffectsLayerValues& values() const { return m_values; }
    // The manage button's echo was cleared: its rings are not drawn again before the next values.
    void forgetManageEcho() { m_values.manageEchoElapsed.reset(); }
    // New values from the engine; hidden: the engine has nothing to show. Repaints only the
    // area the rings covered and cover now.
    void setValues(const EffectsLayerValues& next, bool hidden);
    // Paints the overhang of view (a sibling over the same shelf) from now on.
    void carry(QWidget* view, Overhang* overhang);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    EffectsLayerValues m_values;
    struct Carried {
        QPointer<QWidget> view;
        Overhang* overhang = nullptr;
        QRectF area; // where its overhang was last painted, in this view
    };
    QRectF carriedArea(const Carried& carried) const;
    void overhangMoved(qsizetype index);
    void refreshVisibility();

    bool m_effectsHidden = true;
    QList<Carried> m_carried;
};

} // namespace vq::shelf
