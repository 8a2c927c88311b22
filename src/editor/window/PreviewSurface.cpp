#include "editor/window/PreviewSurface.h"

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
#include "skin/Fonts.h"
#include "skin/HUDLabel.h"
#include "skin/RoundedRectPath.h"
#include "skin/toolbar/HUDButton.h"
#include "skin/toolbar/KeyGlyphs.h"
#include "skin/toolbar/PillBar.h"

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

constexpr double kBadgeSeconds = 2.5;

std::optional<HUDLabelTone> toneOf(int tone)
{
    if (tone < 0 || tone > 4) {
        return std::nullopt;  // 5: chosen from the text
    }
    return HUDLabelTone(tone);
}

} // namespace

QRectF badgeFrame(const QSizeF& badge, const QRectF& content)
{
    const QRectF room = content.adjusted(8, 8, -8, -8);
    const double w = std::min(badge.width(), std::max(room.width(), 1.0));
    const double h = std::min(badge.height(), std::max(room.height(), 1.0));
    return {std::round(room.center().x() - w / 2), content.top() + 10, w, h};
}

PreviewSurface::PreviewSurface(const QImage& image, QWidget* parent, std::optional<QImage> presentationBase)
    : FlippedView(parent), m_canvas(new ImageCanvas(image, std::move(presentationBase))), m_viewport(new ImageViewport(m_canvas, this)),
      m_zoom(new ZoomControls(this)), m_zoomHint(new ZoomHintView(this)), m_pill(new PillBar(this)),
      m_badge(new HUDLabel(this)), m_tooltip(new HUDLabel(this)), m_copyText(new QPushButton(localized(QStringLiteral("复制全部")), this))
{
    describeToolButtons();
    setAttribute(Qt::WA_TranslucentBackground);
    m_copyText->setFont(interfaceFont(11.5, QFont::Medium));
    m_copyText->setObjectName(QStringLiteral("pirk-copy-all-text"));
    m_copyText->hide();
    connect(m_copyText, &QPushButton::clicked, this, &PreviewSurface::copyTextClicked);
    m_badge->hide();
    m_tooltip->hide();
    const auto zoomBy = [this](double factor) {
        AppFeedback::shared().play(FeedbackEvent::adjust);
        m_viewport->setZoom(m_viewport->magnification() * factor, std::nullopt, true);
    };
    connect(m_zoom, &ZoomControls::minusClicked, this, [zoomBy] { zoomBy(1 / 1.25); });
    connect(m_zoom, &ZoomControls::plusClicked, this, [zoomBy] { zoomBy(1.25); });
    connect(m_zoom, &ZoomControls::fitClicked, this, [this] {
        AppFeedback::shared().play(FeedbackEvent::adjust);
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
    const QPainterPath path = continuousRoundedRectPath(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 20);
    p.fillPath(path, m_dark ? QColor(30, 31, 35) : QColor(239, 244, 250));
    p.setPen(QPen(m_dark ? QColor(255, 255, 255, 31) : QColor(255, 255, 255, 217), 1));
    p.drawPath(path);
}

void PreviewSurface::resizeEvent(QResizeEvent* event)
{
    FlippedView::resizeEvent(event);
    layoutNow();
}

void PreviewSurface::layoutNow()
{
    if (m_tornDown) {
        return;
    }
    const double w = width();
    const double h = height();
    // The copy-text button of the text tool, at the top right.
    const double u = std::max(std::ceil(QFontMetricsF(m_copyText->font()).horizontalAdvance(m_copyText->text())) + 24, 90.0);
    m_copyText->setGeometry(int(w - u - 14), 12, int(u), 27);
    // The zoom row with its hint, centred; the hint goes when there is no room for it.
    const double zw = m_zoom->fitButtonWidth() + 116;
    const double r = m_copyText->isVisible() ? m_copyText->x() - 10 : w - 14;
    const double g = 10 + zw + m_zoomHint->preferredWidth();
    if (r - 14 >= g) {
        const double x = std::min(std::max(std::floor((w - g) / 2), 14.0), r - g);
        m_zoom->setGeometry(int(x), 12, int(zw), 28);
        m_zoomHint->setGeometry(int(x + zw + 10), 15, int(m_zoomHint->preferredWidth()), 22);
        m_zoomHint->show();
    } else {
        const double x = std::min(std::max(std::floor((w - zw) / 2), 14.0), r - zw);
        m_zoom->setGeometry(int(x), 12, int(zw), 28);
        m_zoomHint->hide();
    }
    m_zoom->show();
    // The toolbar at the bottom, the image between.
    m_pill->layoutButtons(w - 32);
    m_pill->move(int(std::floor((w - m_pill->width()) / 2)), int(h - 16 - m_pill->height()));
    const QRect view(16, 52, std::max(int(w - 32), 1), std::max(m_pill->y() - 12 - 52, 1));
    m_viewport->setGeometry(view);
    m_viewport->resetToImage();
    if (m_badge->isVisible()) {
        m_badge->setGeometry(badgeFrame(m_badge->size(), view).toRect());
    }
}

void PreviewSurface::showBadge(const QString& text, bool failure, int tone)
{
    if (m_tornDown) {
        return;
    }
    if (failure) {
        AppFeedback::shared().play(FeedbackEvent::failure);
    }
    m_badgeDismiss.cancel();
    // Hints and outcomes name keys with the shared glyphs; Linux keyboards say Ctrl.
    m_badge->setText(withLinuxKeyNames(text), false, failure, toneOf(tone), std::max(width() - 24.0, 48.0));
    m_badge->raise();
    layoutNow();
    m_badgeDismiss.after(kBadgeSeconds, vq::weakly(*this, [](PreviewSurface& surface) {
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

void PreviewSurface::toolbarButtonHover(HUDButton* button, bool entered)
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
    if (event->button() == Qt::LeftButton && window()->windowHandle()) {
        window()->windowHandle()->startSystemMove();
        return;
    }
    FlippedView::mousePressEvent(event);
}

void PreviewSurface::changeEvent(QEvent* event)
{
    FlippedView::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        applyAppearance();
    }
}

void PreviewSurface::teardown()
{
    if (m_tornDown) {
        return;
    }
    m_tornDown = true;
    m_badgeDismiss.cancel();
    m_tooltipHover.hide();
    disconnectOwnSignals(*this);
    disconnectOwnSignals(*m_zoom);
    disconnectOwnSignals(*m_viewport);
    m_canvas->teardown();
    for (HUDButton* button : m_pill->buttons()) {
        disconnectOwnSignals(*button);
    }
}

} // namespace vq::editor
