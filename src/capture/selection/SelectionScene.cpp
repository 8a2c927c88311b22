// What the overlay shows for its state: the case, the hole in the shade, rings, grips, the size
// label, the confirm pill, the hint, and the cursor.
#include "capture/selection/SelectionLayout.h"
#include "capture/selection/SelectionModel.h"

#include "foundation/Localized.h"
#include "inspection/MeasurementText.h"
#include "skin/Fonts.h"
#include "skin/OverlayPromptLayout.h"
#include "skin/RoundedRectPath.h"

#include <QFontMetricsF>

#include <cmath>

namespace vq::capture {

namespace {

// The hint sizes must match the ones SelectionView::modelChanged gives its prompt layer (12.0 when
// measuring, 12.5 otherwise): updateLayers sizes hintRect with these, and the view paints the text
// into that rectangle.
constexpr double kHintFontSize = 12.5;
constexpr double kMeasurementHintFontSize = 12.0;

// Stands in when the model was given no measurer of its own. The weight is DemiBold because the
// view draws its labels and pill in that weight; a lighter one would give widths too small for the
// text.
double measureText(const QString& text, double size)
{
    return QFontMetricsF(skin::interfaceFont(size, QFont::DemiBold)).horizontalAdvance(text);
}

// Radius and rectangle grow by the same amount, so the ring's corners stay concentric with those
// of the hole inside it.
QPainterPath roundedRing(const QRectF& rect, double radius, double grow)
{
    return skin::continuousRoundedRectPath(rect.adjusted(-grow, -grow, grow, grow), radius + grow);
}

} // namespace

// An override wins over every state. Measuring is tested before recording and long shot, the same
// precedence updateLayers gives it.
QString SelectionModel::hintText() const
{
    if (hintOverride) {
        return *hintOverride;
    }
    // A box and a window can be hovered at once, so the branches below test the box first.
    const bool box = boxSnapMode() && hoveredBoxRect;
    const bool window = hoveredWindow.has_value();
    const char* key = nullptr;
    if (measurementMode()) {
        if (!windowCaptureMode()) {
            key = foundation::textKey("拖动测量（靠近边缘自动磁吸 · ⌘ 取消）· 空格锚定窗口 · Shift 横/竖 · Esc 退出");
        } else if (box) {
            key = foundation::textKey("点击锁定此框体尺寸 · 松开 ⌥ 回窗口锚定 · 空格切回自由测量");
        } else if (window) {
            key = foundation::textKey("点击锁定此窗口尺寸 · 按住 ⌥ 探测框体 · 空格切回自由测量");
        } else {
            key = foundation::textKey("移到窗口上自动锚定 · 按住 ⌥ 探测内部框体 · 空格切回自由测量");
        }
    } else if (recordingMode()) {
        const auto selection = selectionRect();
        if (!windowCaptureMode()) {
            key = selection && selection->width() >= 8 && selection->height() >= 8
                ? foundation::textKey("拖动框内平移，拽边角调大小 · ⌘ 跳过吸附 · 回车确定")
                : foundation::textKey("框选录屏区域 · 按空格选单窗口 · Esc / 右键取消");
        } else if (box) {
            key = foundation::textKey("点击录制此框体 · 松开 ⌥ 回窗口锚定 · 空格切回自由框选");
        } else if (window) {
            key = foundation::textKey("点击录制此窗口 · 按住 ⌥ 探测框体 · 空格切回自由框选");
        } else {
            key = foundation::textKey("移到窗口上自动锚定 · 按住 ⌥ 探测内部框体 · 空格切回自由框选");
        }
    } else if (longShot()) {
        if (windowCaptureMode()) {
            key = window ? foundation::textKey("点击滚动截取此窗口 · 按住 ⌥ 去阴影 · 空格切回框选")
                         : foundation::textKey("移到窗口上即可滚动截取 · 空格切回自由框选 · Esc 取消");
        } else {
            key = m_allowWindowCapture ? foundation::textKey("拖动框选要截取的区域 · 按空格选单窗口 · Esc 取消")
                                       : foundation::textKey("拖动框选要截取的区域 · Esc 取消");
        }
    } else if (windowCaptureMode()) {
        key = window ? foundation::textKey("点击抓取此窗口 · 按住 ⌥ 去阴影 · 空格切回框选")
                     : foundation::textKey("移到窗口上即可抓取 · 空格切回自由框选 · Esc 取消");
    } else {
        key = m_allowWindowCapture ? foundation::textKey("拖动框选 · 按空格抓单窗口 · Esc 取消")
                                   : foundation::textKey("拖动框选截图 · Esc / 右键取消");
    }
    // Each branch above sets the key, so it is not null here.
    return foundation::localized(QString::fromUtf8(key));
}

// Window mode decides first, whatever the pointer is over. Only recording looks at the position,
// and without a point it falls back to rulerPointer.
OverlayCursor SelectionModel::cursorForPointer(std::optional<QPointF> point) const
{
    using Kind = OverlayCursor::Kind;
    if (windowCaptureMode()) {
        return {measurementMode() ? Kind::measurement : Kind::camera, Qt::CrossCursor};
    }
    if (recordingMode() && !measurementMode()) {
        // A running drag keeps its own cursor even when the pointer strays from the handle it
        // began on.
        if (dragAction) {
            return {Kind::shape, cursorForHandle(*dragAction, activeDragging)};
        }
        const std::optional<QPointF> p = point ? point : rulerPointer;
        if (!p) {
            return {};
        }
        // The confirm pill is tested before the handles, so where it overlaps an edge or grip the
        // arrow wins.
        const QRectF pill = confirmRect();
        if (!pill.isEmpty() && pill.contains(*p)) {
            return {Kind::shape, Qt::ArrowCursor};
        }
        const auto selection = selectionRect();
        if (selection && selection->width() >= 8 && selection->height() >= 8) {
            return {Kind::shape, cursorForHandle(selectionHandleAt(*p, *selection, kGripRadius), false)};
        }
    }
    return {};
}

// Rebuilds the whole scene from the current state in a local value and stores it at the end.
// SelectionView then compares the stored scene with the one it last drew to find what to repaint.
// After a reset the last scene is left as it was.
void SelectionModel::updateLayers()
{
    if (m_reset) {
        return;
    }
    const auto measure = m_measureLabelText ? m_measureLabelText : measureText;
    OverlayScene scene;
    const QSizeF size = m_size;
    scene.hint = hintText();
    const double hintFont = measurementMode() ? kMeasurementHintFontSize : kHintFontSize;
    const double hintWidth = skin::prompt::preferredWidth(scene.hint, hintFont, size.width() - 24);
    // Centred across the display: a hint 400 wide on 1920 starts at 760. It is set before the
    // switch because the recording case places its label and pill with regard to this rectangle.
    scene.hintRect = QRectF(roundHalfAway((size.width() - hintWidth) / 2), 34, hintWidth, 34);

    std::optional<QRectF> anchor;
    if (!measurementMode() && windowCaptureMode()) {
        // Only recording can anchor to what anchorRect gives; other captures take the hovered
        // window's frame and ignore a hovered box. Measuring is left out here and asks for its
        // anchor in its own case.
        anchor = recordingMode() ? anchorRect()
                                 : (hoveredWindow ? std::optional<QRectF>(hoveredWindow->frame) : std::nullopt);
    }
    const auto selection = selectionRect();
    if (measurementMode()) {
        scene.kind = OverlayCase::measurement;
    } else if (anchor) {
        // An anchor takes precedence over a selection. The cases below dereference anchor or
        // selection unchecked, relying on this chain to choose them only when the value is there.
        scene.kind = OverlayCase::anchored;
    } else if (selection && !selection->isNull() && selection->width() > 0 && selection->height() > 0) {
        scene.kind = longShot() ? OverlayCase::longShot
            : recordingMode()   ? OverlayCase::recording
                                : OverlayCase::region;
    }

    // The display's limit is applied last and beats the minimum. With a minimum of 112 and a
    // margin of 8, text 96.3 wide gives 97 + 24 = 121, but only 92 on a display 100 wide.
    auto labelWidth = [&](const QString& text, double minimum, double margin) {
        const double tw = std::ceil(measure(text, 13)) + 24;
        return std::min(std::max(tw, minimum), size.width() - margin);
    };

    switch (scene.kind) {
    case OverlayCase::nothing:
        break;
    case OverlayCase::region:
    case OverlayCase::longShot: {
        scene.hole.addRect(*selection);
        if (scene.kind == OverlayCase::region) {
            scene.outline = *selection;
        } else {
            scene.rail = *selection;
            if (selection->width() >= 44 && selection->height() >= 28) {
                scene.scrollCue = true;
                // The cue sits 2 below the selection's bottom edge but at least 22 above the
                // display's: with a bottom of 1075 on a height of 1080 it lands at 1058, not 1077.
                scene.scrollCueCentre =
                    QPointF(selection->center().x(), std::min(selection->bottom() + 2, size.height() - 22));
            }
        }
        const QString text = selectionSizeText(*selection, m_scale);
        scene.label = OverlayLabel{text, regionLabelRect(*selection, labelWidth(text, 112, 8), size)};
        break;
    }
    case OverlayCase::recording: {
        // A tenth of the shorter side, at most 2.5: a 10 × 40 area gets 1, and from 25 points up
        // the radius stays 2.5.
        const double r = std::min({selection->width() / 10, selection->height() / 10, 2.5});
        scene.hole = skin::continuousRoundedRectPath(*selection, r);
        // The view strokes this ring 2.4 wide, so growing it by 1.25 keeps the stroke just outside
        // the recorded area.
        scene.ring = roundedRing(*selection, r, 1.25);
        scene.ringHalo = true;
        const bool big = selection->width() >= 8 && selection->height() >= 8;
        if (big && !(activeDragging && dragAction == SelectionHandle::outside)) {
            scene.grips = recordingGripCentres(*selection);
        }
        const QString text = selectionSizeText(*selection, m_scale);
        double pillWidth = 0;
        QString pillText;
        // The pill waits until the drag ends and the area is at least 8 × 8; until then its width
        // goes to the placement as 0.
        if (!activeDragging && big) {
            pillText = foundation::localized(QStringLiteral("确认选区")) + QStringLiteral(" ↵");
            pillWidth = std::max(std::ceil(measure(pillText, 12.5)) + 22, 64.0);
        }
        const RecordingLabelGroup group =
            placeRecordingGroup(*selection, labelWidth(text, 112, 8), pillWidth, scene.hintRect, size);
        scene.label = OverlayLabel{text, group.label};
        if (group.pill) {
            const double alpha = pressingConfirm ? 0.76 : hoveringConfirm ? 1.0 : 0.94;
            scene.pill = OverlayPill{pillText, *group.pill, alpha};
        }
        break;
    }
    case OverlayCase::anchored: {
        // A window may reach past this display. Hole, ring and size text use only the part on it,
        // so a window 800 wide with 300 off the edge is labelled from 500.
        const QRectF a = anchor->intersected(bounds());
        // With a point or less left there is no hole, ring or label, and the shade covers
        // everything.
        if (a.isNull() || a.width() <= 1 || a.height() <= 1) {
            break;
        }
        const double r = std::min({a.width() / 6, a.height() / 6, 11.5});
        scene.hole = skin::continuousRoundedRectPath(a, r);
        scene.ring = roundedRing(a, r, recordingMode() ? 1.25 : 1.0);
        scene.ringHalo = true;
        scene.innerRim = !recordingMode();
        QString prefix;
        const bool box = boxSnapMode() && hoveredBoxRect;
        // A box equal to the window's frame is labelled as the window, with its application name.
        if (recordingMode() && box && (!hoveredWindow || *hoveredBoxRect != hoveredWindow->frame)) {
            prefix = foundation::localized(QStringLiteral("框体")) + QStringLiteral(" · ");
        } else if (hoveredWindow && !hoveredWindow->appName.trimmed().isEmpty()) {
            prefix = hoveredWindow->appName + QStringLiteral(" · ");
        }
        const QString text = prefix + selectionSizeText(a, m_scale);
        scene.label = OverlayLabel{text, anchoredLabelRect(a, labelWidth(text, 148, 12), size)};
        break;
    }
    case OverlayCase::measurement: {
        // The ruler's own drawing belongs to the screen ruler; the overlay shows the hole and label.
        std::optional<QRectF> measured = windowCaptureMode() ? anchorRect() : selection;
        // One nonzero side is enough for a label, so a purely horizontal or vertical measurement
        // still shows its length; the hole needs 2 points both ways.
        if (measured && (measured->width() > 0 || measured->height() > 0)) {
            if (measured->width() >= 2 && measured->height() >= 2) {
                scene.hole.addRect(*measured);
            }
            // Points become pixels before the diagonal is taken: 300 × 400 at scale 2 gives 600,
            // 800 and 1000.
            const double w = measured->width() * m_scale, h = measured->height() * m_scale;
            const QString text = inspection::measurementSummaryText(w, h, std::hypot(w, h));
            scene.label = OverlayLabel{text, measurementLabelRect(*measured, measure(text, 12), size)};
            scene.measurementLabelStyle = true;
        }
        break;
    }
    }
    // Scene guides are for free recording selections only; when measuring,
    // SelectionView::paintRuler hands the model's snap positions to the ruler directly.
    if (recordingMode() && !windowCaptureMode() && (magneticSnapX || magneticSnapY)) {
        scene.guideX = magneticSnapX;
        scene.guideY = magneticSnapY;
    }
    m_scene = std::move(scene);
}

} // namespace vq::capture
