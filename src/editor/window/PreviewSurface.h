#pragma once

#include "platform/ClockTask.h"
#include "skin/FlippedView.h"
#include "skin/toolbar/PillTooltip.h"

#include <QImage>
#include <QPointer>

#include <functional>
#include <optional>

class QPushButton;

namespace vq::annotations {
class WatermarkOverlay;
} // namespace vq::annotations

namespace vq::skin {
class HUDButton;
class HUDLabel;
class PillBar;
} // namespace vq::skin

namespace vq::editor {

class ImageCanvas;
class ImageViewport;
class ZoomControls;
class ZoomHintView;

// The content of an editor window: the image in its zoomable viewport, the zoom row with its
// hint above, the toolbar pill below, the status badge and the toolbar's delayed tooltip.
// Rounded, dark or light. A press on its background drags the window; a right click closes it
// (dismissRequested).
class PreviewSurface : public skin::FlippedView {
    Q_OBJECT
public:
    // presentationBase: shown in place of image from the start (see ImageCanvas).
    explicit PreviewSurface(const QImage& image, QWidget* parent = nullptr,
                            std::optional<QImage> presentationBase = std::nullopt);
    ~PreviewSurface() override;

    ImageCanvas* canvas() const { return m_canvas; }
    ImageViewport* viewport() const { return m_viewport; }
    ZoomControls* zoom() const { return m_zoom; }
    ZoomHintView* zoomHint() const { return m_zoomHint; }
    skin::PillBar* pill() const { return m_pill; }
    skin::HUDLabel* badge() const { return m_badge; }
    skin::HUDLabel* tooltip() const { return m_tooltip; }
    QPushButton* copyText() const { return m_copyText; }
    QPushButton* rulerCopy() const { return m_rulerCopy; }
    skin::HUDLabel* rulerHint() const { return m_rulerHint; }
    QPushButton* watermarkPreview() const { return m_watermarkPreview; }
    skin::HUDLabel* watermarkHint() const { return m_watermarkHint; }

    // The watermark mode's overlay, whose state the top row follows (its preview button and hint).
    void setWatermarkOverlay(annotations::WatermarkOverlay* overlay);
    // Ruler mode: the zoom row moves left (or goes on a narrow window), the copy button and the
    // hint chosen by the room show; a visible badge and tooltip go.
    void setRulerMode(bool on);
    bool rulerActive() const { return m_rulerActive; }
    // The ruler copy button's own title, or "copied" for 1.4 s after the last copy.
    void resetRulerCopy();
    void flashMeasurementCopied();

    void applyAppearance();
    bool dark() const { return m_dark; }
    void setDark(bool dark);

    // What the badge keeps clear of (surface coordinates), asked at every layout: the note shown.
    void setBadgeAvoidance(std::function<std::optional<QRectF>()> avoid) { m_badgeAvoid = std::move(avoid); }
    // Shows text in the badge for 2.5 seconds after the last call; a failure plays its sound.
    void showBadge(const QString& text, bool failure, int tone);
    void hideBadge();
    // The toolbar's hover: a tooltip with the button's title 0.18 s after entering.
    void toolbarButtonHover(skin::HUDButton* button, bool entered);
    void hideTooltip();
    // After the toolbar was rebuilt under a resting pointer: no hover until it moves.
    void suppressToolbarHover();
    // Lays the children out now.
    void layoutNow();
    // Releases callbacks, work and images when the window closes.
    void teardown();

Q_SIGNALS:
    // A right click on the surface: the window should close.
    void dismissRequested();
    // The copy button of the text mode was clicked.
    void copyTextClicked();
    // The ruler's copy button was clicked.
    void rulerCopyClicked();
    // The watermark's clean-preview button was clicked.
    void watermarkPreviewClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The watermark preview button and hint, then the ruler's copy button and hint.
    void layoutWatermarkControls(double w);
    void layoutRulerControls(double w, double zw);

    ImageCanvas* m_canvas;
    ImageViewport* m_viewport;
    ZoomControls* m_zoom;
    ZoomHintView* m_zoomHint;
    skin::PillBar* m_pill;
    skin::HUDLabel* m_badge;
    skin::HUDLabel* m_tooltip;
    QPushButton* m_copyText;
    QPushButton* m_rulerCopy;
    skin::HUDLabel* m_rulerHint;
    QPushButton* m_watermarkPreview;
    skin::HUDLabel* m_watermarkHint;
    QPointer<annotations::WatermarkOverlay> m_watermarkOverlay;
    std::function<std::optional<QRectF>()> m_badgeAvoid;
    bool m_rulerActive = false;
    platform::ClockTask m_rulerCopyReset;
    bool m_dark = false;
    bool m_tornDown = false;
    platform::ClockTask m_badgeDismiss;
    skin::PillTooltip m_tooltipHover{this, m_pill, m_tooltip};
};

} // namespace vq::editor
