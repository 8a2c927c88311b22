/*
 * Runs the editing of a stitch on one optional draft and on m_shown, the image last put on screen.
 * A change of setting is composed with the candidate value first; on success the value and the new
 * frames are stored, and the result is either shown as a preview or passed to commitSettings.
 * Previews set hasUncommittedDrag, and commitDrag later turns the shown image into the baseline.
 * Toolbar actions and pointer events come in through performToolbarAction and handlePointer, and
 * the host does everything that touches the window. Having a draft means the mode is on; a draft
 * without sources means the composition is still awaited.
 */
#include "editor/stitch/StitchMode.h"

#include "editor/EditorLog.h"
#include "editor/stitch/StitchPresets.h"
#include "editor/stitch/StitchReorder.h"
#include "editor/stitch/StitchReorderOverlay.h"
#include "foundation/AppFeedback.h"
#include "foundation/Localized.h"
#include "foundation/PirkError.h"
#include "skin/toolbar/SliderSettings.h"
#include "skin/toolbar/StitchBackgroundColor.h"
#include "stitching/StitchRendering.h"

#include <algorithm>

namespace vq::editor {

using stitching::Direction;

// One composition's picture with the frames that match it, kept together so that neither is
// installed without the other.
struct StitchMode::Composition {
    QImage image;
    QList<QRectF> frames;
};

StitchMode::StitchMode(StitchReorderOverlay* overlay, StitchModeHost& host) : m_overlay(overlay), m_host(host) {}

// Sets up the state only; the overlay and the controls are filled by syncOverlay and syncControls.
// A request with fewer than two images, and without a picture and at least two frames, leaves the
// mode as it was.
void StitchMode::begin(const QImage& stitched, const StitchRequest& request)
{
    if (request.images.size() >= 2) {
        m_draft = makeStitchDraft(stitched, request);
    } else if (!request.picture.isNull() && request.frames.size() >= 2) {
        // The settings and frames are known; the sources follow with the composition.
        StitchDraft draft;
        // sourceImages stays empty here, which is what composing() tests and what makes the
        // editing methods return early.
        draft.initialImage = stitched;
        draft.direction = request.direction;
        draft.gapPx = request.gapPx;
        draft.borderPx = request.borderPx;
        draft.backgroundColor = request.backgroundColor;
        draft.itemFrames = request.frames;
        m_draft = std::move(draft);
    } else {
        return;
    }
    m_shown = stitched;
}

// A composition that arrives after a cancel finds no draft, so composing() is false and the result
// is ignored. The same test stops a second arrival from replacing a draft that is already being
// edited.
void StitchMode::composed(const QImage& image, const StitchRequest& request)
{
    if (!composing() || request.images.size() < 2) {
        return;
    }
    m_draft = makeStitchDraft(image, request);
    m_shown = image;
    syncOverlay();
    m_host.rebase(image, false);
    m_host.refreshToolbar();
    qCInfo(lcEditor) << kComposedLog << image.size();
}

// Takes the sources from the draft but everything else as arguments, so a caller can try a value
// before storing it. A draft must exist. The aligned copies must be in the same order as the
// draft's sources.
std::optional<StitchMode::Composition> StitchMode::compose(const QList<QImage>& aligned, Direction direction,
                                                           qint64 gap, qint64 border,
                                                           const skin::StitchBackgroundColor& colour)
{
    try {
        stitching::StitchRendering out =
            renderStitchImage(m_draft->sourceImages, aligned, direction, gap, border, colour);
        return Composition{std::move(out.image), std::move(out.itemFrames)};
    } catch (const foundation::PirkError& error) {
        // Nothing changes and nothing is said: the previous stitch stays on screen.
        qCWarning(lcEditor) << "the stitch did not compose:" << error.message();
        return std::nullopt;
    }
}

// The draft's frames serve hit testing and the overlay's serve display; setting both here keeps
// what is seen and what is grabbed the same.
void StitchMode::installFrames(const QList<QRectF>& frames)
{
    m_draft->itemFrames = frames;
    m_overlay->setItemFrames(frames);
}

// Reads the settings back from the draft, so callers store their new values there first. The
// settings are written before the signal goes out, so a listener that reads the stored ones gets
// the new values.
void StitchMode::commitSettings(const QImage& image, bool keepZoom)
{
    m_draft->hasUncommittedDrag = false;
    storeStitchSettings(m_draft->gapPx, m_draft->borderPx, m_draft->backgroundColor);
    Q_EMIT preferenceChanged(m_draft->direction, m_draft->gapPx, m_draft->borderPx, m_draft->backgroundColor);
    m_shown = image;
    m_host.rebase(image, keepZoom);
}

void StitchMode::setGap(qint64 value, bool announce, bool live)
{
    setSpacing(true, value, announce, live);
}

void StitchMode::setBorder(qint64 value, bool announce, bool live)
{
    setSpacing(false, value, announce, live);
}

// Common path for both distances: gap selects which field, limit, slider and badge are used, and
// the other distance is passed to the composition unchanged.
void StitchMode::setSpacing(bool gap, qint64 value, bool announce, bool live)
{
    if (!m_draft || m_draft->sourceImages.size() < 2) {
        return;
    }
    // Clamped before the comparison below: dragging on past the limit gives the same value again
    // and composes nothing.
    value = std::clamp<qint64>(value, 0, gap ? stitching::kMaxGap : stitching::kMaxBorder);
    qint64& field = gap ? m_draft->gapPx : m_draft->borderPx;
    // Only a live call may stop here. If a slider previewed 24 and then sends 24 as its final
    // value, the field already holds 24, yet the call must go on to commit it.
    if (live && value == field) {
        return;
    }
    const auto out = compose(m_draft->alignedImages, m_draft->direction, gap ? value : m_draft->gapPx,
                             gap ? m_draft->borderPx : value, m_draft->backgroundColor);
    if (!out) {
        return;
    }
    // Stored only after the composition succeeded, so a failure leaves the draft's value matching
    // the picture on screen.
    field = value;
    installFrames(out->frames);
    if (live) {
        // The preview is remembered in m_shown, so commitDrag can commit it without composing
        // again.
        m_draft->hasUncommittedDrag = true;
        m_shown = out->image;
        m_host.showTransient(out->image);
        refreshSpacingButton(gap, gap ? m_draft->gapPx : m_draft->borderPx);
        return;
    }
    commitSettings(out->image, true);
    foundation::AppFeedback::shared().play(foundation::FeedbackEvent::adjust);
    if (announce) {
        m_host.showBadge(
            foundation::localized(gap ? QStringLiteral("拼图间距：{0}px") : QStringLiteral("边框边距：{0}px"), {value}),
            false);
    }
}

// The value is passed in, not read from the draft, because syncControls also calls this without a
// draft.
void StitchMode::refreshSpacingButton(bool gap, qint64 value)
{
    const QString title = gap
        ? foundation::localized(QStringLiteral("拼图间距：{0}px · 拖动调节 / 右键选档（双击回 10px）"), {value})
        : foundation::localized(QStringLiteral("边框边距：{0}px · 拖动调节 / 右键选档（双击回 0px）"), {value});
    m_host.setSlider(gap ? QStringLiteral("stitchGap") : QStringLiteral("stitchBorder"), double(value), title);
}

void StitchMode::refreshColorButton(const skin::StitchBackgroundColor& colour)
{
    m_host.setSwatch(colour.color(),
                     foundation::localized(QStringLiteral("边框与背景颜色（{0}）· 点按切换 / 长按或右键选更多颜色"),
                                           {stitchColorName(colour)}));
}

// Safe to call at any time: it returns at once when there is no draft or nothing is pending.
void StitchMode::commitDrag()
{
    if (!m_draft || !m_draft->hasUncommittedDrag) {
        return;
    }
    commitSettings(m_shown, true);
}

void StitchMode::setDirection(Direction direction)
{
    // Choosing the current direction again does nothing, unless a preview is pending; then it is
    // composed again and committed.
    if (!m_draft || m_draft->sourceImages.size() < 2
        || (direction == m_draft->direction && !m_draft->hasUncommittedDrag)) {
        return;
    }
    // Kept in a local until the composition succeeds, because the draft's aligned copies must fit
    // the draft's direction.
    const QList<QImage> aligned = alignStitchSources(m_draft->sourceImages, direction);
    const auto out = compose(aligned, direction, m_draft->gapPx, m_draft->borderPx, m_draft->backgroundColor);
    if (!out) {
        return;
    }
    m_draft->direction = direction;
    m_draft->alignedImages = aligned;
    m_overlay->setDirection(direction);
    installFrames(out->frames);
    // The items have moved under the pointer, so the old hover mark no longer says what lies
    // there.
    m_overlay->setHoveredIndex(std::nullopt);
    // A new shape is fitted, the zoom is not kept.
    commitSettings(out->image, false);
    foundation::AppFeedback::shared().play(foundation::FeedbackEvent::adjust);
    m_host.showBadge(foundation::localized(direction == Direction::vertical ? QStringLiteral("竖向拼图")
                                                                            : QStringLiteral("横向拼图"))
                         + QStringLiteral(" · ")
                         + foundation::localized(QStringLiteral("拼图间距：{0}px"), {m_draft->gapPx}),
                     false);
}

// Works like setSpacing: an unchanged colour is skipped only for live calls, so the final call
// after a live preview still commits.
void StitchMode::setBackgroundColor(const skin::StitchBackgroundColor& colour, bool announce, bool live)
{
    if (!m_draft || m_draft->sourceImages.size() < 2 || (live && colour == m_draft->backgroundColor)) {
        return;
    }
    const auto out = compose(m_draft->alignedImages, m_draft->direction, m_draft->gapPx, m_draft->borderPx, colour);
    if (!out) {
        return;
    }
    m_draft->backgroundColor = colour;
    installFrames(out->frames);
    if (live) {
        m_draft->hasUncommittedDrag = true;
        m_shown = out->image;
        m_host.showTransient(out->image);
        refreshColorButton(m_draft->backgroundColor);
        return;
    }
    commitSettings(out->image, true);
    foundation::AppFeedback::shared().play(foundation::FeedbackEvent::adjust);
    if (announce) {
        m_host.showBadge(foundation::localized(QStringLiteral("边框与背景颜色：{0}"), {stitchColorName(colour)}),
                         false);
    }
}

// Leaves m_fromShelf alone, because finish and cancel read it after the draft is gone.
void StitchMode::dropDraft()
{
    m_draft.reset();
    m_shown = QImage();
    m_host.setCursor(std::nullopt);
}

void StitchMode::finish()
{
    if (!m_draft || composing()) {
        return;
    }
    // The panel and the popup go first, so neither stays open to edit a draft that is about to be
    // dropped.
    m_host.releaseColorPanel();
    m_host.dismissPopup();
    commitDrag();
    try {
        // With no preview pending, commitDrag did nothing, so this call is what puts the stitch on
        // the clipboard.
        m_host.copy(m_shown);
    } catch (const foundation::PirkError& error) {
        qCWarning(lcEditor) << "the finished stitch did not reach the clipboard:" << error.message();
    }
    dropDraft();
    qCInfo(lcEditor) << "stitch finished";
    // Reads and clears the flag in one step, so it cannot carry over to a later stitch.
    if (std::exchange(m_fromShelf, false)) {
        // Opened from the shelf: the film stays there, the preview closes.
        foundation::AppFeedback::shared().play(foundation::FeedbackEvent::copy);
        m_host.dismiss();
        return;
    }
    foundation::AppFeedback::shared().play(foundation::FeedbackEvent::commit);
    m_host.refreshToolbar();
    m_host.showBadge(foundation::localized(QStringLiteral("已复制")), false);
}

// Unlike finish and leave, this also works while the composition is awaited. Settings stored by
// earlier commits stay stored; only the image goes back.
void StitchMode::cancel()
{
    if (!m_draft) {
        return;
    }
    m_host.releaseColorPanel();
    m_host.dismissPopup();
    // Copied out before dropDraft destroys the draft that holds it. The copy is cheap, since
    // QImage shares its pixels.
    const QImage initial = m_draft->initialImage;
    dropDraft();
    qCInfo(lcEditor) << "stitch cancelled";
    if (std::exchange(m_fromShelf, false)) {
        // The card the window would close onto goes away with the cancel.
        Q_EMIT retractDropped();
        Q_EMIT shelfStitchCancelled();
        foundation::AppFeedback::shared().play(foundation::FeedbackEvent::undo);
        m_host.dismiss();
        return;
    }
    m_host.rebase(initial, false);
    foundation::AppFeedback::shared().play(foundation::FeedbackEvent::toggleOff);
    m_host.refreshToolbar();
    m_host.showBadge(foundation::localized(QStringLiteral("已取消拼图")), false);
}

// Commits a pending preview, so the next tool starts from the picture on screen. The shelf flag is
// cleared by hand because neither finish nor cancel runs on this path.
void StitchMode::leave()
{
    if (!m_draft || composing()) {
        return;
    }
    m_host.releaseColorPanel();
    commitDrag();
    dropDraft();
    m_fromShelf = false;
    m_host.refreshToolbar();
}

// While the composition is awaited nothing can be pending, so then this only drops the draft.
void StitchMode::endForClose()
{
    if (!m_draft) {
        return;
    }
    commitDrag();
    dropDraft();
}

void StitchMode::undo()
{
    if (!m_draft || m_draft->sourceImages.size() < 2) {
        return;
    }
    // Compares image identity, not pixels: a QImage keeps its cache key when it is moved within a
    // list. Sources A, B, C reordered to B, A, C therefore differ from the opening order, without
    // any pixel being read.
    const bool initialOrder = std::equal(m_draft->sourceImages.cbegin(), m_draft->sourceImages.cend(),
                                         m_draft->initialImages.cbegin(), m_draft->initialImages.cend(),
                                         [](const QImage& a, const QImage& b) { return a.cacheKey() == b.cacheKey(); });
    const QString restored = foundation::localized(QStringLiteral("已恢复初始顺序与默认边距"));
    if (initialOrder && m_draft->gapPx == 10 && m_draft->borderPx == 0
        && m_draft->backgroundColor == skin::StitchBackgroundColor::white()) {
        // Already there: nothing to compose or store, no sound; the badge says so.
        m_host.showBadge(restored, false);
        return;
    }
    // Sources and aligned copies are paired by index, so restoring the order means replacing both
    // lists.
    m_draft->sourceImages = m_draft->initialImages;
    m_draft->alignedImages = alignStitchSources(m_draft->sourceImages, m_draft->direction);
    const auto out = compose(m_draft->alignedImages, m_draft->direction, 10, 0, skin::StitchBackgroundColor::white());
    if (!out) {
        return;
    }
    // Set before commitSettings, which stores and announces what the draft holds.
    m_draft->gapPx = 10;
    m_draft->borderPx = 0;
    m_draft->backgroundColor = skin::StitchBackgroundColor::white();
    installFrames(out->frames);
    commitSettings(out->image, true);
    foundation::AppFeedback::shared().play(foundation::FeedbackEvent::undo);
    m_host.showBadge(restored, false);
    m_host.refreshToolbar();
}

// Identifiers fall into three groups: those handled here return true, the output actions return
// false with the mode still on, and anything else leaves the mode and returns false.
bool StitchMode::performToolbarAction(const QString& id)
{
    if (!m_draft) {
        return false;
    }
    if (composing()) {
        // Nothing is edited, copied or saved on the stand-in; the stitch can still be dropped.
        if (id == QLatin1String("stitchCancel")) {
            cancel();
        }
        return true;
    }
    if (id == QLatin1String("stitchVertical") || id == QLatin1String("stitchHorizontal")) {
        setDirection(id == QLatin1String("stitchVertical") ? Direction::vertical : Direction::horizontal);
        m_host.refreshToolbar();
        return true;
    }
    if (id == QLatin1String("stitchGapMenu") || id == QLatin1String("stitchGap")) {
        m_host.presentMenu(gapMenuRows());
        return true;
    }
    if (id == QLatin1String("stitchBorderMenu") || id == QLatin1String("stitchBorder")) {
        m_host.presentMenu(borderMenuRows());
        return true;
    }
    if (id == QLatin1String("stitchColor")) {
        setBackgroundColor(nextStitchColor(m_draft->backgroundColor), true, false);
        m_host.refreshToolbar();
        return true;
    }
    if (id == QLatin1String("stitchColorMenu")) {
        m_host.presentMenu(colorMenuRows());
        return true;
    }
    if (id == QLatin1String("done")) {
        finish();
        return true;
    }
    if (id == QLatin1String("stitchCancel")) {
        cancel();
        return true;
    }
    if (id == QLatin1String("copy") || id == QLatin1String("save") || id == QLatin1String("share")) {
        // Makes a pending preview the baseline first, so the editor's output matches what is
        // shown.
        commitDrag();
        return false; // the output itself is the editor's
    }
    // Reached by every identifier not matched above, so a new stitch button needs its own branch
    // or pressing it ends the mode.
    leave();
    return false;
}

// A row commits its preset with a badge, then gives the focus back to the editor. The rows hold
// this, so the mode must outlive the menu.
skin::PirkMenuRows StitchMode::gapMenuRows()
{
    skin::PirkMenuRows rows;
    for (const auto& [title, px] : stitchGapPresets()) {
        // px = px makes a real copy for the action, since C++17 does not let a lambda capture a
        // structured binding by name.
        skin::PirkMenuRow row = skin::PirkMenuRow::command(
            foundation::localized(QStringLiteral("{0} · {1}px"), {title, px}), [this, px = px] {
                setGap(px, true, false);
                m_host.refreshToolbar();
                m_host.restoreFocus();
            });
        // A gap that is not a preset, such as one set by the slider, leaves every row unchecked.
        row.checked = m_draft && m_draft->gapPx == px;
        rows.append(row);
    }
    return rows;
}

// The counterpart of gapMenuRows, built from the border presets and acting through setBorder.
skin::PirkMenuRows StitchMode::borderMenuRows()
{
    skin::PirkMenuRows rows;
    for (const auto& [title, px] : stitchBorderPresets()) {
        skin::PirkMenuRow row = skin::PirkMenuRow::command(
            foundation::localized(QStringLiteral("{0} · {1}px"), {title, px}), [this, px = px] {
                setBorder(px, true, false);
                m_host.refreshToolbar();
                m_host.restoreFocus();
            });
        row.checked = m_draft && m_draft->borderPx == px;
        rows.append(row);
    }
    return rows;
}

// Lists the presets with swatches, then a separator and the row for a free choice, which opens the
// colour panel and itself changes nothing.
skin::PirkMenuRows StitchMode::colorMenuRows()
{
    skin::PirkMenuRows rows;
    bool anyChecked = false;
    for (const auto& [title, colour] : stitchColorPresets()) {
        skin::PirkMenuRow row = skin::PirkMenuRow::command(title, [this, colour = colour] {
            setBackgroundColor(colour, true, false);
            m_host.refreshToolbar();
            m_host.restoreFocus();
        });
        row.checked = m_draft && m_draft->backgroundColor == colour;
        anyChecked = anyChecked || row.checked;
        row.swatch = colour.color();
        rows.append(row);
    }
    skin::PirkMenuRow separator;
    separator.kind = skin::PirkMenuRow::Kind::separator;
    rows.append(separator);
    skin::PirkMenuRow custom = skin::PirkMenuRow::command(
        foundation::localized(QStringLiteral("自定义颜色…")),
        [this] {
            // Tested when the row is chosen, since the draft may be gone by then.
            if (m_draft) {
                const skin::StitchBackgroundColor c = m_draft->backgroundColor;
                // A fully transparent background opens the panel on opaque white instead of on a
                // colour with zero alpha.
                m_host.openColorPanel(c.alpha == 0 ? QColor(Qt::white) : c.color());
            }
        },
        QStringLiteral("eyedropper"));
    // Checked when no preset matched, so a background picked freely is marked here.
    custom.checked = !anyChecked;
    rows.append(custom);
    return rows;
}

// The overlay holds copies of its own, so it has to be filled again whenever the draft is created,
// replaced or dropped. Without a draft the hover mark and any drag are cleared too.
void StitchMode::syncOverlay()
{
    m_overlay->setActive(active());
    if (m_draft) {
        m_overlay->setDirection(m_draft->direction);
        m_overlay->setItemFrames(m_draft->itemFrames);
    } else {
        m_overlay->setHoveredIndex(std::nullopt);
        m_overlay->clearDrag();
    }
}

// Brings the overlay, both sliders and the swatch to the current state in one call, for use when
// the draft as a whole has changed.
void StitchMode::syncControls()
{
    syncOverlay();
    refreshSpacingButton(true, m_draft ? m_draft->gapPx : skin::stitchGapSetting());
    refreshSpacingButton(false, m_draft ? m_draft->borderPx : skin::stitchBorderSetting());
    refreshColorButton(m_draft ? m_draft->backgroundColor : skin::storedStitchBackgroundColor());
}

// The image point decides which item is meant, and the window point only measures how far the
// pointer travelled. Returns false when a press misses the items, so the canvas may use the event
// itself.
bool StitchMode::handlePointer(QEvent::Type type, QPointF imagePoint, QPointF windowPoint)
{
    if (!m_draft || m_draft->sourceImages.size() < 2) {
        return false;
    }
    StitchDraft& d = *m_draft;
    switch (type) {
    case QEvent::MouseButtonPress: {
        const auto hit = stitchItemAt(d.itemFrames, imagePoint);
        if (!hit) {
            return false;
        }
        // The origin stays fixed for the whole gesture, while draggingIndex follows the item as it
        // changes places.
        d.dragOriginIndex = d.draggingIndex = *hit;
        // Remembers where inside the item it was grabbed: a press at (30, 120) on a frame starting
        // at (0, 100) gives (30, 20). The item can then follow the pointer without jumping to it.
        d.dragGrabOffset = imagePoint - d.itemFrames[*hit].topLeft();
        d.dragStartWindowPoint = windowPoint;
        d.didDragReorder = d.didChangeOrder = false;
        m_overlay->setHoveredIndex(*hit);
        m_host.setCursor(Qt::ClosedHandCursor);
        return true;
    }
    case QEvent::MouseMove:
        return dragTo(imagePoint, windowPoint);
    case QEvent::MouseButtonRelease:
        return release(imagePoint);
    default:
        return false;
    }
}

// Moves the grabbed item with the pointer and reorders the sources as it passes others. The new
// order is only previewed; release commits it.
bool StitchMode::dragTo(QPointF imagePoint, QPointF windowPoint)
{
    StitchDraft& d = *m_draft;
    if (!d.draggingIndex || *d.draggingIndex >= d.itemFrames.size()) {
        return false;
    }
    // Until the threshold is passed the press may still be a plain click, so the move is taken but
    // nothing is shown. The distance is in window units, so the zoom does not change it. Once
    // passed, the test is not repeated for this gesture.
    if (!d.didDragReorder) {
        const QPointF moved = windowPoint - d.dragStartWindowPoint;
        if (std::hypot(moved.x(), moved.y()) < kStitchDragThreshold) {
            return true;
        }
        d.didDragReorder = true;
        m_overlay->setHoveredIndex(std::nullopt);
        foundation::AppFeedback::shared().play(foundation::FeedbackEvent::tap);
    }
    const int n = int(d.sourceImages.size());
    // With four items, passes 0 to 2 may each move the item, and pass 3 can only update the
    // overlay before the loop ends. The limit stops two layouts from swapping an item back and
    // forth without end.
    for (int step = 0; step < n; ++step) {
        const int u = *d.draggingIndex;
        // Worked out again on each pass, because the last move changed both the item's index and
        // the frames.
        const QRectF floating =
            stitchFloatingFrame(d.itemFrames[u], imagePoint, d.dragGrabOffset, QSizeF(m_shown.size()), d.direction);
        m_overlay->setDrag(d.dragOriginIndex.value_or(u), u, d.sourceImages[u], floating);
        // A fast drag passes several items in one move, one at a time (at most n - 1).
        const auto target = step < n - 1 ? stitchReorderTarget(d.itemFrames, u, floating, d.direction) : std::nullopt;
        if (!target) {
            break;
        }
        // Both lists get the same move, so source i and aligned copy i remain the same picture.
        moveStitchItem(d.sourceImages, u, *target);
        moveStitchItem(d.alignedImages, u, *target);
        d.draggingIndex = *target;
        d.didChangeOrder = true;
        if (const auto out = compose(d.alignedImages, d.direction, d.gapPx, d.borderPx, d.backgroundColor)) {
            installFrames(out->frames);
            d.hasUncommittedDrag = true;
            m_shown = out->image;
            m_host.showTransient(out->image);
            qCInfo(lcEditor) << "stitch order" << u << "->" << *target;
        }
    }
    return true;
}

// Ends the gesture. The indices and the change flag are copied out first, because the draft's
// fields are cleared before the commit and the badge need them.
bool StitchMode::release(QPointF imagePoint)
{
    StitchDraft& d = *m_draft;
    if (!d.draggingIndex) {
        return false;
    }
    const int final = *d.draggingIndex;
    const int origin = d.dragOriginIndex.value_or(final);
    const bool changed = d.didChangeOrder;
    d.dragOriginIndex.reset();
    d.draggingIndex.reset();
    d.didDragReorder = d.didChangeOrder = false;
    m_overlay->clearDrag();
    // Uses the frames of the new order, so the highlight and the open hand fit what now lies under
    // the pointer.
    const auto under = stitchItemAt(d.itemFrames, imagePoint);
    m_overlay->setHoveredIndex(under);
    m_host.setCursor(under ? std::optional<Qt::CursorShape>(Qt::OpenHandCursor) : std::nullopt);
    // A click or a drag that passed no item commits nothing. An item moved from 0 to 1 and back to
    // 0 still counts as changed, because the flag is not taken back.
    if (changed) {
        commitDrag();
        const QString moved = stitchMovedBadge(origin, final);
        if (!moved.isEmpty()) {
            foundation::AppFeedback::shared().play(foundation::FeedbackEvent::commit);
            m_host.showBadge(moved, false);
        }
    }
    return true;
}

// During a drag the highlight is removed but the closed hand stays. An empty point, with no drag
// under way, clears both the highlight and the cursor.
void StitchMode::hover(std::optional<QPointF> imagePoint)
{
    if (!m_draft || m_draft->draggingIndex) {
        m_overlay->setHoveredIndex(std::nullopt);
        return;
    }
    const auto under = imagePoint ? stitchItemAt(m_draft->itemFrames, *imagePoint) : std::nullopt;
    m_overlay->setHoveredIndex(under);
    m_host.setCursor(under ? std::optional<Qt::CursorShape>(Qt::OpenHandCursor) : std::nullopt);
}

} // namespace vq::editor
