#include "shelf/views/ViewPointer.h"

#include "shelf/views/FilmCard.h"
#include "shelf/views/FilmShelfView.h"
#include "shelf/views/ShelfActionButton.h"
#include "shelf/views/ShelfHandle.h"
#include "shelf/views/ShelfStatusView.h"

namespace vq::shelf {

namespace {

bool showsUndoChip(const FilmShelfView& view)
{
    const ShelfStatusView* pill = view.statusPill();
    return pill && pill->isVisible() && bool(pill->onUndo);
}

template <class Visit>
void visitInteractiveRects(const FilmShelfView& view, Visit visit)
{
    if (view.handle()) {
        visit(view.handle()->geometry());
    }
    if (view.collapsed()) {
        return;
    }
    if (showsUndoChip(view)) {
        visit(view.statusPill()->geometry());
    }
    if (view.captureButton()) {
        visit(view.captureButton()->geometry());
    }
    for (const ShelfActionButton* button : {view.manageButton(), view.pasteButton()}) {
        if (button && button->isVisible()) {
            visit(button->geometry());
        }
    }
    if (view.capturePickerOpen) {
        for (const ShelfActionButton* button : view.captureOptionButtons()) {
            if (button && button->isVisible()) {
                visit(button->geometry());
            }
        }
    }
    for (const FilmCard* card : view.cards()) {
        visit(card->geometry());
    }
}

} // namespace

bool isInteractivePoint(const FilmShelfView& view, QPointF p)
{
    if (view.acceptingDrop && QRectF(view.rect()).contains(p)) {
        return true;
    }
    bool hit = false;
    visitInteractiveRects(view, [&](const QRect& r) { hit = hit || QRectF(r).contains(p); });
    return hit;
}

QList<QRect> interactiveRegion(const FilmShelfView& view)
{
    if (view.acceptingDrop) {
        return {view.rect()};
    }
    QList<QRect> rects;
    visitInteractiveRects(view, [&](const QRect& r) {
        if (!r.isEmpty()) {
            rects.append(r);
        }
    });
    return rects;
}

void updateHover(FilmShelfView& view, QPointF p, bool animated)
{
    for (FilmCard* card : view.cards()) {
        card->setHot(QRectF(card->geometry()).contains(p), animated);
    }
    if (ShelfStatusView* pill = view.statusPill()) {
        const bool hot = showsUndoChip(view) && QRectF(pill->geometry()).contains(p);
        if (hot != pill->hot) {
            pill->hot = hot;
            pill->update();
        }
    }
}

} // namespace vq::shelf
