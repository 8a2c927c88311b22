/*
 * Draws the zoom row and the hint beside it. The row turns clicks on its three buttons into its
 * own signals and does no zooming itself; its owner changes the zoom and passes the result back
 * through setPercent. The owner also sets the geometry, using fitButtonWidth and the hint's
 * preferred width, which follow the translated texts.
 */
#include "editor/window/ZoomControls.h"

#include "editor/window/ViewportGeometry.h"
#include "foundation/Appearance.h"
#include "foundation/Localized.h"
#include "skin/Fonts.h"
#include "skin/RoundedRectPath.h"
#include "skin/toolbar/KeyGlyphs.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QWindow>

#include <cmath>

namespace vq::editor {

namespace {

QPushButton* zoomButton(const QString& title, const QString& label, const QString& identifier, const QString& tip,
                        QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    button->setFont(skin::interfaceFont(12));
    // Keeps a click on a zoom button from taking the keyboard focus.
    button->setFocusPolicy(Qt::NoFocus);
    button->setAccessibleName(label);
    button->setObjectName(identifier);
    button->setToolTip(tip);
    return button;
}

} // namespace

ZoomControls::ZoomControls(QWidget* parent) : skin::FlippedView(parent)
{
    m_minus = zoomButton(
        QStringLiteral("\u2212"), foundation::localized(QStringLiteral("缩小预览")), QStringLiteral("pirk-zoom-out"),
        skin::withLinuxKeyNames(foundation::localized(QStringLiteral("缩小预览 · ⌘− 或向下滚轮"))), this);
    m_plus = zoomButton(
        QStringLiteral("+"), foundation::localized(QStringLiteral("放大预览")), QStringLiteral("pirk-zoom-in"),
        skin::withLinuxKeyNames(foundation::localized(QStringLiteral("放大预览 · ⌘+ 或向上滚轮"))), this);
    m_fit = zoomButton(foundation::localized(QStringLiteral("适应")), foundation::localized(QStringLiteral("适应窗口")),
                       QStringLiteral("pirk-zoom-fit"),
                       skin::withLinuxKeyNames(foundation::localized(QStringLiteral("适应窗口 · ⌘0"))), this);
    connect(m_minus, &QPushButton::clicked, this, &ZoomControls::minusClicked);
    connect(m_plus, &QPushButton::clicked, this, &ZoomControls::plusClicked);
    connect(m_fit, &QPushButton::clicked, this, &ZoomControls::fitClicked);
    m_amount = new QLabel(QStringLiteral("100%"), this);
    QFont font = skin::interfaceFont(11, QFont::Medium);
    // A fallback wish for the font match, towards digits of equal width, so that the percentage
    // shifts less as it changes.
    font.setStyleHint(QFont::Monospace);
    m_amount->setFont(font);
    m_amount->setAlignment(Qt::AlignCenter);
    m_amount->setObjectName(QStringLiteral("pirk-zoom-percent"));
    m_amount->setToolTip(skin::withLinuxKeyNames(foundation::localized(QStringLiteral("直接滚轮缩放 · ⌘1 原始尺寸"))));
    resize(preferredSize());
}

// Takes a factor, not a percentage: 0.5 shows as 50%.
void ZoomControls::setPercent(double pixelZoom)
{
    m_amount->setText(zoomPercentText(pixelZoom));
}

QString ZoomControls::percentText() const
{
    return m_amount->text();
}

void ZoomControls::setDark(bool dark)
{
    // Starts from the row's own palette, not the label's, so switching back to light drops the
    // white text set for dark.
    QPalette tone = palette();
    if (dark) {
        tone.setColor(QPalette::WindowText, QColor(255, 255, 255, 217));
    }
    m_amount->setPalette(tone);
}

double ZoomControls::fitButtonWidth() const
{
    // Text plus 20 of padding, at least 46: a text of 24 gives 44 and so 46, one of 40 gives 60.
    return std::max(std::ceil(QFontMetricsF(m_fit->font()).horizontalAdvance(m_fit->text())) + 20, 46.0);
}

QSize ZoomControls::preferredSize() const
{
    return {int(fitButtonWidth() + 116), 28};
}

// Fixed places from the left: minus ends at 28, the percentage fills 30 to 80, plus 82 to 110, and
// fit starts at 116. That last offset is also in preferredSize and in the surface's layout, so the
// three have to change together.
void ZoomControls::resizeEvent(QResizeEvent* event)
{
    skin::FlippedView::resizeEvent(event);
    m_minus->setGeometry(0, 1, 28, 25);
    m_amount->setGeometry(30, 6, 50, 17);
    m_plus->setGeometry(82, 1, 28, 25);
    m_fit->setGeometry(116, 1, int(fitButtonWidth()), 25);
}

ZoomHintView::ZoomHintView(QWidget* parent)
    : skin::FlippedView(parent), m_text(foundation::localized(QStringLiteral("滚轮缩放")))
{
    // The 28 covers the 20 to the left of the text, where the mouse glyph is, and 8 to its right.
    // paintEvent gives the text the width less 27, so at this width it has 1 to spare and is not
    // shortened.
    m_preferredWidth = std::ceil(QFontMetricsF(skin::interfaceFont(11, QFont::Medium)).horizontalAdvance(m_text)) + 28;
    setToolTip(foundation::localized(QStringLiteral("直接滚动滚轮以光标为中心缩放 · 放大后按住图片拖动查看")));
    setAccessibleName(m_text);
    setObjectName(QStringLiteral("pirk-zoom-hint"));
}

// A value fixes the look; nullopt follows the appearance found at each paint.
void ZoomHintView::setDark(std::optional<bool> dark)
{
    m_dark = dark;
    update();
}

void ZoomHintView::paintEvent(QPaintEvent*)
{
    const bool dark = m_dark.value_or(foundation::isDarkAppearance(this));
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    p.fillPath(skin::continuousRoundedRectPath(bounds, 6), dark ? QColor(255, 255, 255, 20) : QColor(57, 67, 82, 15));
    p.setPen(QPen(dark ? QColor(255, 255, 255, 36) : QColor(57, 67, 82, 31), 1));
    // The outline lies half a pixel inside the filled shape, and its radius is smaller by the same
    // half, so both curves stay parallel.
    p.drawPath(skin::continuousRoundedRectPath(bounds.adjusted(0.5, 0.5, -0.5, -0.5), 5.5));
    // The mouse glyph.
    const QColor ink = dark ? QColor(255, 255, 255, 194) : QColor(68, 80, 98, 224);
    p.setPen(QPen(ink, 1.15));
    p.drawRoundedRect(QRectF(7.5, 5, 8.5, 12), 4.25, 4.25);
    p.setPen(QPen(ink, 1.25, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(11.75, 7.6), QPointF(11.75, 10.3));
    p.setFont(skin::interfaceFont(11, QFont::Medium));
    p.setPen(dark ? QColor(255, 255, 255, 199) : QColor(76, 88, 106));
    // The lower limit of 1 keeps the text area valid when the view is narrower than its margins.
    const QRectF textRect(20, 1, std::max(width() - 27.0, 1.0), std::max(height() - 2.0, 1.0));
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(p.font()).elidedText(m_text, Qt::ElideRight, textRect.width()));
}

// The hint lies over the surface's background, so it starts the same window move and leaves no
// spot there that cannot be dragged.
void ZoomHintView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && window()->windowHandle()) {
        window()->windowHandle()->startSystemMove();
        return;
    }
    skin::FlippedView::mousePressEvent(event);
}

} // namespace vq::editor
