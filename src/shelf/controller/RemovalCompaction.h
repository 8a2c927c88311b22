#pragma once

#include "platform/ClockTask.h"
#include "shelf/controller/RemovalMoves.h"

#include <QPointF>
#include <QRectF>

#include <optional>

namespace vq::shelf {
class FilmStore;

class FilmShelfController;
class ShelfWindow;
class FilmShelfView;

// After a discard the shelf keeps its width and the gaps until the pointer is off the controls;
// then the panel and the cards glide to their compact places. Owns the held panel frame and the
// glide's timer; the pointer tick offers each pointer position. Main thread only.
class RemovalCompaction {
public:
    RemovalCompaction(FilmShelfController& shelf, FilmStore& store, FilmShelfView& view, ShelfWindow& window);

    // A discard that animates: the panel's frame (global, y-up) is held from the first one on,
    // and the glide may start at readyAt (uptime) at the earliest.
    void hold(const QRectF& panelFrame, double readyAt);
    // The pointer at p (global, y-up): the glide starts once nothing holds the shelf still.
    void startIfReady(QPointF p, double now);
    void step(const QList<RemovalMove>& moves, double startedAt, const QRectF& startFrame, const QRectF& targetFrame);
    void finish();
    // Stops a glide under way; the cards keep their held slots.
    void end();
    // Ends the glide and gives up the held slots: the shelf is laid out compact on its next pass.
    void abandon();
    bool isCompacting() const { return m_timer.isPending(); }
    // Where the panel stood when a discard began: kept until the cards have closed up.
    std::optional<QRectF> frame() const { return m_frame; }

private:
    bool blocked();

    FilmShelfController& m_shelf;
    FilmStore& m_store;
    FilmShelfView& m_view;
    ShelfWindow& m_window;
    platform::ClockTask m_timer;
    std::optional<QRectF> m_frame;
    double m_readyAt = 0;
};

} // namespace vq::shelf
