#pragma once

#include "platform/ClockTask.h"
#include "shelf/views/PressHold.h"

#include <QObject>
#include <QPointF>

#include <functional>
#include <memory>

class QDrag;
class QMimeData;
class QMouseEvent;

namespace vq::skin {
class PirkPopup;
} // namespace vq::skin

namespace vq::shelf {

class FilmCard;

// How one card answers the pointer: a click copies 0.18 s after the release unless a second
// click follows (a double click opens), holding 0.42 s selects an image or opens anything else,
// Ctrl+click toggles an image's selection, a move of more than 5 pt drags the item out as a file,
// and a right click opens its menu. It watches the card's mouse events and takes them all, so the
// card's own button click never fires; every outcome goes through the card's closures.
class CardPointer : public QObject {
    Q_OBJECT
public:
    explicit CardPointer(FilmCard* card);
    ~CardPointer() override;

    static CardPointer* of(const FilmCard& card);

    static constexpr double kHoldDelay = 0.42;
    static constexpr double kCopyDelay = 0.18;
    static constexpr double kDragThreshold = 5.0;

    bool pressed() const { return m_pressed; }
    bool didHold() const { return m_didHold; }
    bool didDrag() const { return m_didDrag; }
    bool isDraggingOut() const { return m_isDraggingOut; }
    bool copyPending() const { return m_singleClickCopyWork.isPending(); }
    bool holdPending() const { return m_holdWork.isPending(); }

    // Cancels a pending hold and a pending single-click copy.
    void cancelPendingWork();
    void presentContextPopup(std::unique_ptr<skin::PirkPopup> popup);
    void dismissContextPopup();
    void forgetContextPopup(skin::PirkPopup* popup);
    skin::PirkPopup* contextPopup() const { return m_contextPopup.get(); }

    // Replaces the drag session in tests: gets what would go out, answers the drop's action.
    using DragRunner = std::function<Qt::DropAction(const QMimeData&, Qt::DropActions allowed)>;
    void setDragRunner(DragRunner run) { m_runDrag = std::move(run); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DragRunner m_runDrag;
    void mouseDown(QMouseEvent* event, int clickCount);
    void mouseDragged(QMouseEvent* event);
    void mouseUp(QMouseEvent* event);
    void pointerCheck(QPointF at);
    void holdTimeReached();
    void hold();
    void beginPress(QMouseEvent* event, int clickCount);
    void startDrag();
    void setDragPicture(QDrag& drag) const;

    FilmCard* m_card;
    bool m_pressed = false;
    bool m_didHold = false;
    bool m_didDrag = false;
    bool m_isDraggingOut = false;
    int m_clickCount = 0;
    QPointF m_startPoint;
    PressHold m_pressHold{kHoldDelay};
    platform::ClockTask m_holdWork;
    platform::ClockTask m_singleClickCopyWork;
    std::unique_ptr<skin::PirkPopup> m_contextPopup;
};

} // namespace vq::shelf
