/*
 * Builds the content of an editor window and keeps its parts in place: a top row that depends on
 * the mode, the image viewport in the middle and the toolbar pill at the bottom. Mode setters
 * store their state and then call layoutNow, which places the row, then the pill, then the
 * viewport in the height the pill leaves. Clicks on the zoom row change the viewport, whose zoomed
 * signal brings the new percentage back to the row. Two timed tasks take back the badge and the
 * ruler's copied title. After teardown, layoutNow and showBadge do nothing.
 */
#include "editor/window/PreviewSurface.h"

#include "annotations/WatermarkOverlay.h"
#include "editor/canvas/ImageCanvas.h"
#include "editor/tools/ToolRegistry.h"
#include "editor/window/ImageViewport.h"
#include "editor/window/ZoomControls.h"
#include "foundation/AppFeedback.h"
#include "foundation/Localized.h"
#include "foundation/OwnSignals.h"
#include "foundation/Weakly.h"
#include "platform/Clock.h"
#include "platform/Screens.h"
#include "platform/Services.h"
#include "skin/BadgePlacement.h"
#include "skin/Fonts.h"
#include "skin/HUDLabel.h"
#include "skin/HUDLabelTone.h"
#include "skin/RoundedRectPath.h"
#include "skin/toolbar/HUDButton.h"
#include "skin/toolbar/KeyGlyphs.h"
#include "skin/toolbar/PillBar.h"
#include "skin/toolbar/SymbolRegistry.h"

#include <QCursor>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace vq::editor {

namespace {

// How long the ruler's copy button keeps its copied title, counted from the latest copy.
constexpr double kRulerCopiedSeconds = 1.4;
// Below this width the ruler's zoom row goes and its hint starts at the left edge.
constexpr double kRulerNarrow = 600;

// Rounded up, so that a width later cut to whole pixels still holds the full title.
double titleWidth(const QPushButton* button)
{
    return std::ceil(QFontMetricsF(button->font()).horizontalAdvance(button->text()));
}

QIcon symbolIcon(const QString& name, double scale)
{
    return QIcon(QPixmap::fromImage(skin::symbolImage(name, 13, QColor(40, 44, 52), scale)));
}

} // namespace

// The canvas comes first because the viewport's constructor takes it; the order of the member
// declarations in the class decides this, not the order written here.
PreviewSurface::PreviewSurface(const QImage& image, QWidget* parent, std::optional<QImage> presentationBase)
    : skin::FlippedView(parent), m_canvas(new ImageCanvas(image, std::move(presentationBase))),
      m_viewport(new ImageViewport(m_canvas, this)), m_zoom(new ZoomControls(this)), m_zoomHint(new ZoomHintView(this)),
      m_pill(new skin::PillBar(this)), m_badge(new skin::HUDLabel(this)), m_tooltip(new skin::HUDLabel(this)),
      m_copyText(new QPushButton(foundation::localized(QStringLiteral("复制全部")), this)),
      m_rulerCopy(new QPushButton(this)), m_rulerHint(new skin::HUDLabel(this)),
      m_watermarkPreview(new QPushButton(this)), m_watermarkHint(new skin::HUDLabel(this))
{
    describeToolButtons();
    setAttribute(Qt::WA_TranslucentBackground);
    m_copyText->setFont(skin::interfaceFont(11.5, QFont::Medium));
    m_copyText->setObjectName(QStringLiteral("pirk-copy-all-text"));
    m_copyText->hide();
    connect(m_copyText, &QPushButton::clicked, this, &PreviewSurface::copyTextClicked);
    // Without a focus policy, a click on these buttons leaves the keyboard focus where it was.
    for (QPushButton* button : {m_rulerCopy, m_watermarkPreview}) {
        button->setFont(skin::interfaceFont(11.5, QFont::Medium));
        button->setFocusPolicy(Qt::NoFocus);
        button->hide();
    }
    m_rulerCopy->setObjectName(QStringLiteral("pirk-ruler-copy"));
    m_watermarkPreview->setObjectName(QStringLiteral("pirk-watermark-preview"));
    connect(m_rulerCopy, &QPushButton::clicked, this, &PreviewSurface::rulerCopyClicked);
    connect(m_watermarkPreview, &QPushButton::clicked, this, &PreviewSurface::watermarkPreviewClicked);
    m_rulerHint->hide();
    m_watermarkHint->hide();
    resetRulerCopy();
    m_badge->hide();
    m_tooltip->hide();
    // Steps multiply the current magnification, so plus and minus undo each other away from the
    // limits: 0.8 times 1.25 is 1.0, and 1.0 divided by 1.25 is 0.8 again.
    const auto zoomBy = [this](double factor) {
        foundation::AppFeedback::shared().play(foundation::FeedbackEvent::adjust);
        m_viewport->setZoom(m_viewport->magnification() * factor, std::nullopt, true);
    };
    connect(m_zoom, &ZoomControls::minusClicked, this, [zoomBy] { zoomBy(1 / 1.25); });
    connect(m_zoom, &ZoomControls::plusClicked, this, [zoomBy] { zoomBy(1.25); });
    connect(m_zoom, &ZoomControls::fitClicked, this, [this] {
        foundation::AppFeedback::shared().play(foundation::FeedbackEvent::adjust);
        m_viewport->fitToWindow();
    });
    // Connected before any owner's, so the percentage is current when they hear of a zoom.
    connect(m_viewport, &ImageViewport::zoomed, this, [this] { m_zoom->setPercent(m_viewport->pixelZoom()); });
    applyAppearance();
}

PreviewSurface::~PreviewSurface() = default;

void PreviewSurface::setDark(bool dark)
{
    m_dark = dark;
    applyAppearance();
}

// The badge follows m_dark while the tooltip stays dark in both looks. The surface and the zoom
// hint choose their colours while painting, so a repaint is enough for them.
void PreviewSurface::applyAppearance()
{
    m_badge->setDark(m_dark);
    m_tooltip->setDark(true);
    update();
    m_zoom->update();
    m_zoomHint->update();
}

void PreviewSurface::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the one-pixel outline on whole pixels and keeps it inside the
    // widget. Outside the rounded corners nothing is painted, and the translucent background lets
    // the desktop show there.
    const QPainterPath path = skin::continuousRoundedRectPath(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 20);
    p.fillPath(path, m_dark ? QColor(30, 31, 35) : QColor(239, 244, 250));
    p.setPen(QPen(m_dark ? QColor(255, 255, 255, 31) : QColor(255, 255, 255, 217), 1));
    p.drawPath(path);
}

void PreviewSurface::resizeEvent(QResizeEvent* event)
{
    skin::FlippedView::resizeEvent(event);
    layoutNow();
}

// Can be called at any time and repeatedly; it works from the current size, mode flags and titles.
// It has to run again whenever one of those changes, because nothing here watches the overlay's
// flags or the button titles.
void PreviewSurface::layoutNow()
{
    if (m_tornDown) {
        return;
    }
    const double w = width();
    const double h = height();
    // The copy-text button of the text tool, at the top right.
    const double u =
        std::max(std::ceil(QFontMetricsF(m_copyText->font()).horizontalAdvance(m_copyText->text())) + 24, 90.0);
    m_copyText->setGeometry(int(w - u - 14), 12, int(u), 27);
    // The zoom row with its hint, centred; the hint goes when there is no room for it. The
    // watermark mode has no zoom row; the ruler keeps it at the left while there is room.
    const double zw = m_zoom->fitButtonWidth() + 116;
    const bool watermark = m_watermarkOverlay && m_watermarkOverlay->flags().active;
    // The right limit of the row: 10 before the copy-text button while that is visible, otherwise
    // the 14 margin.
    const double r = m_copyText->isVisible() ? m_copyText->x() - 10 : w - 14;
    // The row, a gap of 10 and the hint. With a row of 162 and a hint of 80 this is 252, so in a
    // width of 800 the row starts at 274 and the hint at 446.
    const double g = 10 + zw + m_zoomHint->preferredWidth();
    if (watermark || m_rulerActive) {
        const double x = m_rulerActive ? 14 : std::floor((w - zw) / 2);
        m_zoom->setGeometry(int(x), 12, int(zw), 28);
        // The ruler's row goes below a width of 600, which leaves that space to the ruler's hint.
        m_zoom->setVisible(!watermark && !(m_rulerActive && w < kRulerNarrow));
        m_zoomHint->hide();
    } else if (r - 14 >= g) {
        const double x = std::min(std::max(std::floor((w - g) / 2), 14.0), r - g);
        m_zoom->setGeometry(int(x), 12, int(zw), 28);
        m_zoomHint->setGeometry(int(x + zw + 10), 15, int(m_zoomHint->preferredWidth()), 22);
        m_zoomHint->show();
    } else {
        // The right limit wins over the left margin, so in a very narrow window the row may start
        // left of 14 rather than run under the copy-text button.
        const double x = std::min(std::max(std::floor((w - zw) / 2), 14.0), r - zw);
        m_zoom->setGeometry(int(x), 12, int(zw), 28);
        m_zoomHint->hide();
    }
    // The ordinary branches above set only the geometry, so a row hidden by the watermark or ruler
    // mode has to be shown again here.
    if (!watermark && !m_rulerActive) {
        m_zoom->show();
    }
    layoutRulerControls(w, zw);
    layoutWatermarkControls(w);
    // The toolbar at the bottom, the image between.
    m_pill->layoutButtons(w - 32);
    m_pill->move(int(std::floor((w - m_pill->width()) / 2)), int(h - 16 - m_pill->height()));
    // The image starts at 52, below the top row, and ends 12 above the pill. With the pill at y
    // 544 the height is 544 - 12 - 52 = 480; a tiny window still gets a size of at least 1 by 1.
    const QRect view(16, 52, std::max(int(w - 32), 1), std::max(m_pill->y() - 12 - 52, 1));
    m_viewport->setGeometry(view);
    m_viewport->resetToImage();
    if (m_badge->isVisible()) {
        // Asked anew at each layout with a visible badge, since the area to avoid can move;
        // without a callback or an answer there is nothing to avoid. The area is widened by 8 on
        // every side.
        std::optional<QRectF> avoid = m_badgeAvoid ? m_badgeAvoid() : std::nullopt;
        if (avoid) {
            *avoid = avoid->adjusted(-8, -8, 8, 8);
        }
        m_badge->setGeometry(skin::placeBadgeFrame(avoid, m_badge->size(), view).toRect());
    }
}

// Hides both controls outside the ruler mode. Otherwise the copy button is placed first, because
// the hint gets the room between the zoom row and that button.
void PreviewSurface::layoutRulerControls(double w, double zw)
{
    m_rulerCopy->setVisible(m_rulerActive);
    m_rulerHint->setVisible(m_rulerActive);
    if (!m_rulerActive) {
        return;
    }
    // Measured from the current title, so the copied title can change the width; 116 is the least.
    const double n = std::max(titleWidth(m_rulerCopy) + 24, 116.0);
    m_rulerCopy->setGeometry(int(std::max(w - n - 14, 14.0)), 12, int(n), 28);
    const double left = w < kRulerNarrow ? 14 : zw + 24;
    // With a zoom row of 162 and a button of 116, a width of 800 gives 670 - 186 - 10 = 474 and
    // the longest hint. A width of 500 has no zoom row and gives 370 - 14 - 10 = 346, so the
    // middle hint.
    const double room = std::max(m_rulerCopy->x() - left - 10, 1.0);
    static const char* const hints[] = {"拖动测量 · ⌘C 复制测量数据 · Shift 横/竖 · Esc 退出",
                                        "拖动测量 · ⌘C 复制数据 · Esc 退出", "⌘C 复制数据 · Esc 退出"};
    // Chosen by the room; a translation longer than its Chinese takes the next shorter hint
    // rather than a second line over the image.
    for (int i = room >= 370 ? 0 : room >= 245 ? 1 : 2; i < 3; ++i) {
        m_rulerHint->setText(skin::withLinuxKeyNames(foundation::localized(QString::fromUtf8(hints[i]))), true, false,
                             std::nullopt, room);
        // The shortest hint is the last try and stays even if it needs a second line.
        if (m_rulerHint->isSingleLine()) {
            break;
        }
    }
    m_rulerHint->move(int(left + std::max((room - m_rulerHint->width()) / 2, 0.0)), 12);
    m_rulerHint->raise();
}

// The hint shows while the mode is active, except during the space preview; the button also needs
// a placed mark. The overlay may be null, which hides both.
void PreviewSurface::layoutWatermarkControls(double w)
{
    const annotations::WatermarkOverlay* overlay = m_watermarkOverlay;
    const bool active = overlay && overlay->flags().active && !overlay->flags().spacePreview;
    const bool button = active && overlay->flags().mark.has_value();
    m_watermarkPreview->setVisible(button);
    if (button) {
        const bool clean = overlay->flags().cleanPreview;
        const QString title = foundation::localized(clean ? QStringLiteral("显示定位点") : QStringLiteral("纯净预览"));
        // The title stands for the button's state, so the icon is drawn again only when the state
        // changes and not at every layout.
        if (m_watermarkPreview->text() != title) {
            m_watermarkPreview->setText(title);
            m_watermarkPreview->setIcon(
                symbolIcon(clean ? QStringLiteral("eye.slash.fill") : QStringLiteral("eye.fill"), devicePixelRatioF()));
            m_watermarkPreview->setAccessibleName(title);
        }
        const double bw = std::max(titleWidth(m_watermarkPreview) + 34, 84.0);
        m_watermarkPreview->setGeometry(int(std::max(w - bw - 14, 14.0)), 12, int(bw), 27);
    }
    m_watermarkHint->setVisible(active);
    if (!active) {
        return;
    }
    const QString hint = overlay->flags().mark
        ? foundation::localized(QStringLiteral("已放置 · 移开光标或按住空格可纯净查看"))
        : foundation::localized(QStringLiteral("点击四角或中心放置 · 鼠标涂抹代表铺满"));
    // The 26 covers the gap of 10 before the button and a left margin: a hint as wide as this room
    // starts at 16.
    const double room = button ? std::max(m_watermarkPreview->x() - 26.0, 110.0) : w - 24;
    m_watermarkHint->setText(hint, true, false, std::nullopt, room);
    const double hw = m_watermarkHint->width();
    // Centred in the window unless that would reach the button. At width 400 with the button at
    // 302, a hint of 270 starts at 22 instead of 65.
    const double x = button ? std::min(m_watermarkPreview->x() - 10 - hw, w / 2 - hw / 2) : w / 2 - hw / 2;
    m_watermarkHint->move(int(std::max(std::round(x), 14.0)), 12);
    m_watermarkHint->raise();
}

// Null ends the mode's layout. The overlay is held by a QPointer, so one that was destroyed reads
// as null at the next layout.
void PreviewSurface::setWatermarkOverlay(annotations::WatermarkOverlay* overlay)
{
    m_watermarkOverlay = overlay;
    layoutNow();
}

void PreviewSurface::setRulerMode(bool on)
{
    m_rulerActive = on;
    // Drops a copied title that is still showing, before layoutNow measures the button.
    resetRulerCopy();
    if (on) {
        hideBadge();
        hideTooltip();
    }
    layoutNow();
}

// Also cancels the pending return to this title. It does not lay out, so a caller that may have
// changed the title's width calls layoutNow afterwards.
void PreviewSurface::resetRulerCopy()
{
    m_rulerCopyReset.cancel();
    m_rulerCopy->setText(skin::withLinuxKeyNames(foundation::localized(QStringLiteral("复制数据 ⌘C"))));
    m_rulerCopy->setAccessibleName(foundation::localized(QStringLiteral("复制测量数据")));
}

void PreviewSurface::flashMeasurementCopied()
{
    // Cancels the timer of an earlier copy, so copies at 0 and 1.0 seconds bring the normal title
    // back at 2.4 seconds and not at 1.4.
    resetRulerCopy();
    m_rulerCopy->setText(foundation::localized(QStringLiteral("已复制 ✓")));
    m_rulerCopy->setAccessibleName(foundation::localized(QStringLiteral("测量数据已复制")));
    layoutNow();
    m_rulerCopyReset.after(kRulerCopiedSeconds, vq::foundation::weakly(*this, [](PreviewSurface& surface) {
                               surface.m_rulerCopyReset.done();
                               surface.resetRulerCopy();
                               surface.layoutNow();
                           }));
}

void PreviewSurface::showBadge(const QString& text, bool failure, int tone)
{
    if (m_tornDown) {
        return;
    }
    if (failure) {
        foundation::AppFeedback::shared().play(foundation::FeedbackEvent::failure);
    }
    // Without this, the timer of an earlier badge would hide the new text too soon.
    m_badgeDismiss.cancel();
    // Hints and outcomes name keys with the shared glyphs; Linux keyboards say Ctrl.
    m_badge->setText(skin::withLinuxKeyNames(text), false, failure, skin::hudLabelToneOf(tone),
                     std::max(width() - 24.0, 48.0));
    m_badge->raise();
    layoutNow();
    m_badgeDismiss.after(skin::kHUDBadgeSeconds, vq::foundation::weakly(*this, [](PreviewSurface& surface) {
                             surface.m_badgeDismiss.done();
                             surface.m_badge->hide();
                         }));
}

void PreviewSurface::hideBadge()
{
    m_badgeDismiss.cancel();
    m_badge->hide();
}

void PreviewSurface::hideTooltip()
{
    m_tooltipHover.hide();
}

void PreviewSurface::toolbarButtonHover(skin::HUDButton* button, bool entered)
{
    m_tooltipHover.hoverChanged(button, entered);
}

void PreviewSurface::suppressToolbarHover()
{
    m_tooltipHover.suppressHover();
}

void PreviewSurface::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        Q_EMIT dismissRequested();
        return;
    }
    // The native window handle is null until the window has been created; then the press goes to
    // the base class instead of starting a move.
    if (event->button() == Qt::LeftButton && window()->windowHandle()) {
        window()->windowHandle()->startSystemMove();
        return;
    }
    skin::FlippedView::mousePressEvent(event);
}

void PreviewSurface::changeEvent(QEvent* event)
{
    skin::FlippedView::changeEvent(event);
    // Redraws in the colours of the current m_dark; a palette change does not itself switch
    // between dark and light.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        applyAppearance();
    }
}

// Runs once; later calls return at once. The flag is set first, so a layout or badge requested
// during the remaining steps is already refused.
void PreviewSurface::teardown()
{
    if (m_tornDown) {
        return;
    }
    m_tornDown = true;
    m_badgeDismiss.cancel();
    m_rulerCopyReset.cancel();
    // Dropping the callback also releases whatever it captured.
    m_badgeAvoid = nullptr;
    m_tooltipHover.hide();
    foundation::disconnectOwnSignals(*this);
    foundation::disconnectOwnSignals(*m_zoom);
    foundation::disconnectOwnSignals(*m_viewport);
    m_canvas->teardown();
    for (skin::HUDButton* button : m_pill->buttons()) {
        foundation::disconnectOwnSignals(*button);
    }
}

} // namespace vq::editor
