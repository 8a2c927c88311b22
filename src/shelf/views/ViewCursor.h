#pragma once

#include <QCursor>
#include <QPointF>

#include <optional>

namespace vq::shelf {

class FilmCard;
class FilmShelfView;

// The shelf view's cursor: the open hand over the handle's grip, the grab hand over a card's
// picture, the pointing hand over the undo hint, and the arrow elsewhere; the cursor the grab
// hand replaced comes back when it ends, and after a discard the arrow stays until the pointer
// moves away from where it was.
class ViewCursor {
public:
    explicit ViewCursor(FilmShelfView& view) : m_view(view) {}

    // p in view coordinates, none while a card gesture or a menu owns the pointer.
    void resolveHover(std::optional<QPointF> p);
    void releaseHand(bool commitArrow, bool refreshWindow);
    void lockDiscardArrow(std::optional<QPointF> point, std::optional<QPointF> screenPoint);
    // Drops a discard's arrow lock (the shelf folded up); the window's cursor areas follow.
    void dropDiscardArrowLock();
    bool discardArrowLocked() const { return m_discardArrowLockPoint || m_discardArrowLockScreenPoint; }
    bool canTakeKey() const;

    const std::optional<QCursor>& beforeHand() const { return m_beforeHand; }
    const std::optional<QPointF>& discardArrowLockScreenPoint() const { return m_discardArrowLockScreenPoint; }

private:
    bool isTopmostUnderPointer() const;
    const FilmCard* cardPictureAt(QPointF p) const;
    QCursor current() const;
    void setCurrent(const QCursor& cursor);
    void show(const QCursor& cursor, bool evenWhileHidden = false);

    FilmShelfView& m_view;
    std::optional<QCursor> m_beforeHand;
    std::optional<QPointF> m_discardArrowLockPoint;
    std::optional<QPointF> m_discardArrowLockScreenPoint; // global y-up points
};

} // namespace vq::shelf
