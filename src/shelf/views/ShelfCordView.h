#pragma once

#include "shelf/views/Cord.h"
#include "shelf/views/PictureCache.h"
#include "shelf/views/HiddenPictureRelease.h"
#include "skin/FlippedView.h"

#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QSet>

#include <optional>

namespace vq::shelf {

// The cord the cards hang from, with one hanger string per card, the pin of an incoming drop,
// and two motions on the clock: a pluck and the snap of discarded cards' hangers. Decorative:
// clicks pass through. The shelf view tells it where everything hangs.
class ShelfCordView : public skin::FlippedView {
    Q_OBJECT
public:
    explicit ShelfCordView(QWidget* parent = nullptr);
    ~ShelfCordView() override;

    // The cord's resting height at x in a view w wide (the same curve the layout uses).
    static double cordY(double x, double width, double topOffset);
    // The height at x in this view, the running pluck included.
    double cordYAt(double x) const;

    // Where everything hangs, as the shelf view lays it out. The setters only store: the view
    // repaints the cord once it has told it everything.
    double topOffset() const { return m_topOffset; }
    void setTopOffset(double offset) { m_topOffset = offset; }
    bool dark() const { return m_dark; }
    void setDark(bool dark) { m_dark = dark; }
    // The outlines of the controls the cord passes behind.
    void setControlOutlines(QList<QPainterPath> outlines) { m_controlOutlines = std::move(outlines); }
    // The pin of an incoming drop: its slot (none: no pin) and whether the drag is over it.
    void setIncomingDrop(std::optional<QRectF> slot) { m_incomingDropSlot = slot; }
    void setIncomingDropTargeted(bool targeted) { m_incomingDropTargeted = targeted; }
    // The cards' pictures the hangers hold, and the sway of each.
    const QList<QRectF>& cardFrames() const { return m_cardFrames; }
    const QList<double>& windAngles() const { return m_windAngles; }
    void setHangers(QList<QRectF> cardFrames, QList<double> windAngles);
    void setWindAngles(QList<double> angles) { m_windAngles = std::move(angles); }
    // The cards lifted off their hangers by a drag-out: their strings are drawn whole.
    const QSet<int>& unclippedIndices() const { return m_unclippedIndices; }
    void setUnclippedIndices(QSet<int> indices) { m_unclippedIndices = std::move(indices); }

    // A damped wave through the cord around x; a new pluck replaces a running one.
    void pluck(double x, double displacement);
    void pluckStop();
    const CordPluck& currentPluck() const { return m_pluck; }
    bool pluckRunning() const { return m_pluckTask != 0; }

    // One hanger snap per entry, 0.012 s apart; nothing under reduced motion unless ignoring it.
    void startSnaps(const QList<HangerSnap>& snaps, bool ignoringReduceMotion);
    void stopSnaps();
    const QList<ActiveHangerSnap>& activeSnaps() const { return m_snaps; }
    bool snapsRunning() const { return m_snapTask != 0; }

    CordLook look() const;
    // The part of the view the cord, its strings and the snaps can cover: what a pluck or a
    // snap repaints.
    QRectF band() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    double m_topOffset = 0;
    bool m_dark = false;
    QList<QPainterPath> m_controlOutlines;
    std::optional<QRectF> m_incomingDropSlot;
    bool m_incomingDropTargeted = false;
    QList<QRectF> m_cardFrames;
    QList<double> m_windAngles;
    QSet<int> m_unclippedIndices;
    void updateBand();
    void pluckStep();
    void snapStep();

    CordPluck m_pluck;
    double m_pluckStart = 0;
    double m_pluckAmplitude = 0;
    quint64 m_pluckTask = 0;
    QList<ActiveHangerSnap> m_snaps;
    std::optional<double> m_snapReferenceNow;
    bool m_snapIgnoresReduceMotion = false;
    quint64 m_snapTask = 0;
    CachedPicture m_restingLayer;
    HiddenPictureRelease m_pictureRelease;
};

} // namespace vq::shelf
