/*
 * Shows the watermark and its guides over an image as a widget that takes no mouse input. Setters
 * store the state in m_flags and m_placement, then refresh() schedules a repaint and decides
 * whether the breathing timer should run. Painting asks for the current image space, computes the
 * guides from that state and draws the mark first, then margin guides, position guides and the
 * swipe hint. The mark itself comes from a cached image, so the frequent repaints of the pulse do
 * not render it again.
 */
#include "annotations/WatermarkOverlay.h"

#include "annotations/WatermarkDrawing.h"
#include "annotations/WatermarkOverlayAccessible.h"
#include "foundation/Localized.h"
#include "platform/Clock.h"
#include "skin/Motion.h"
#include "skin/Fonts.h"
#include "skin/Palette.h"
#include "skin/RoundedRectPath.h"
#include "skin/StyledText.h"
#include "skin/TruncatedLine.h"

#include <QAccessible>
#include <QLinearGradient>
#include <QPainter>

#include <cmath>

namespace vq::annotations {

namespace {

// Runs from the bottom-left to the top-right of the rectangle, starting and ending 5 % inside it.
QLinearGradient guideGradient(const QRectF& r)
{
    QLinearGradient g(QPointF(r.left() + 0.05 * r.width(), r.top() + 0.95 * r.height()),
                      QPointF(r.left() + 0.95 * r.width(), r.top() + 0.05 * r.height()));
    g.setColorAt(0, skin::rgbColor(0x0A84FF));
    g.setColorAt(1, skin::rgbColor(0x5AC8FA));
    return g;
}

// breath: the pulse's opacities, for a breathing guide while the pulse runs.
void drawGuide(QPainter& painter, const WatermarkGuideLook& look, double D, std::optional<WatermarkGuideBreath> breath)
{
    // A running pulse replaces the look's ring opacity, but only multiplies the disc's alpha.
    const double ringOpacity = breath ? breath->ring : look.ringOpacity;
    const double discOpacity = breath ? breath->disc : 1.0;
    const double k = D / 26;
    const QRectF square(std::round(look.centre.x() - D / 2), std::round(look.centre.y() - D / 2), D, D);
    // The glass disc: a translucent fill standing in for the blurred material.
    painter.setPen(Qt::NoPen);
    // At the pulse's peak a disc of alpha 0.68 is filled at 0.68 x 0.68 x 0.72, about 0.33. The
    // ring's opacity is set only after this fill, so it does not dim the disc.
    painter.setBrush(QColor::fromRgbF(0.16f, 0.17f, 0.20f, float(0.68 * look.discAlpha * discOpacity)));
    painter.drawEllipse(square);
    painter.save();
    painter.setOpacity(ringOpacity);
    // Insets and pen widths scale with k, which is 1 at a diameter of 26, and have lower bounds so
    // that small guides stay visible: at D = 14 this inset would be 0.40 and becomes 0.55.
    const double s2 = std::max(0.75 * k, 0.55);
    const double ring = std::max(D - 2 * s2, 2.0);
    const QRectF ringRect(square.left() + s2, square.top() + s2, ring, ring);
    painter.setBrush(skin::rgbColor(0x181C22, 0.22));
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.84f), std::clamp(1.15 * k, 0.85, 1.85)));
    painter.drawEllipse(ringRect);
    const double s1 = std::max(k, 0.75);
    const QRectF high(square.left() + s1, square.top() + s1, std::max(D - 2 * s1, 2.0), std::max(D - 2 * s1, 2.0));
    QLinearGradient gloss(high.topLeft() + QPointF(high.width() / 2, 0),
                          high.bottomLeft() + QPointF(high.width() / 2, 0));
    gloss.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.42f));
    gloss.setColorAt(0.52, QColor::fromRgbF(1, 1, 1, 0.10f));
    gloss.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0.02f));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gloss);
    painter.drawEllipse(high);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.16f), std::max(0.6 * k, 0.5)));
    painter.drawEllipse(
        QRectF(square.left() + 0.25, square.top() + 0.25, std::max(D - 0.5, 2.0), std::max(D - 0.5, 2.0)));
    const double arm = D * 5 / 26;
    const QPointF c = square.center();
    QPainterPath plus;
    plus.moveTo(c.x() - arm, c.y());
    plus.lineTo(c.x() + arm, c.y());
    plus.moveTo(c.x(), c.y() - arm);
    plus.lineTo(c.x(), c.y() + arm);
    const double width = std::clamp(1.55 * k, 1.1, 2.4);
    // The dark copy, half a point lower, acts as a shadow that keeps the white plus readable on
    // bright images.
    painter.strokePath(plus.translated(0, 0.5),
                       QPen(QColor::fromRgbF(0, 0, 0, 0.42f), width, Qt::SolidLine, Qt::RoundCap));
    painter.strokePath(plus, QPen(QColor::fromRgbF(1, 1, 1, 0.95f), width, Qt::SolidLine, Qt::RoundCap));
    painter.restore();
}

QFont swipeFont()
{
    return skin::interfaceFont(11, QFont::Medium);
}

} // namespace

WatermarkOverlay::WatermarkOverlay(QWidget* parent) : QWidget(parent)
{
    // The static initialiser installs the accessibility factory once, however many overlays are
    // created.
    static const bool accessible = (QAccessible::installFactory(watermarkOverlayAccessible), true);
    Q_UNUSED(accessible);
    // Mouse events pass to the widget beneath, so the pointer's place has to come in through
    // setHoverPoint.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    // Guide positions depend on the size of a mark, so the placement needs some content before
    // setContent is called.
    m_placement.content.text = QStringLiteral("Vorquell");
    m_placement.content.color = kDefaultWatermarkColor;
    setAccessibleName(foundation::localized(QStringLiteral("水印位置：四角或中心；鼠标涂抹代表铺满")));
}

// Both functions are kept and called again for each space(), so whatever they capture must stay
// valid as long as they are set.
void WatermarkOverlay::setImageSpace(std::function<QSizeF()> imageSize, std::function<QTransform()> imageToOverlay)
{
    m_imageSize = std::move(imageSize);
    m_imageToOverlay = std::move(imageToOverlay);
    refresh();
}

// Without the callbacks the image is 0 x 0, so hasImage() is false and nothing is drawn or hit.
WatermarkGuideSpace WatermarkOverlay::space() const
{
    WatermarkGuideSpace space;
    space.image = m_imageSize ? m_imageSize() : QSizeF(0, 0);
    space.imageToOverlay = m_imageToOverlay ? m_imageToOverlay() : QTransform();
    space.bounds = QRectF(rect());
    return space;
}

void WatermarkOverlay::refresh()
{
    update();
    updatePulse();
}

void WatermarkOverlay::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    updatePulse();
}

// The widget already counts as not visible when this event arrives, so updatePulse() stops the
// timer.
void WatermarkOverlay::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    updatePulse();
}

// The overlay's bounds decide which guides are shown, so a new size can start or stop the pulse.
void WatermarkOverlay::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updatePulse();
}

// Runs the timer exactly while the overlay is visible, motion is not reduced and at least one
// guide breathes. It must be called after any change that affects these, which refresh() does.
void WatermarkOverlay::updatePulse()
{
    bool wanted = false;
    if (isVisible() && !skin::reducedMotion()) {
        for (const WatermarkGuideLook& look : watermarkGuideLooks(space(), m_placement, m_flags)) {
            wanted = wanted || look.breathing;
        }
    }
    // A pulse already in the wanted state is left alone, so a refresh does not restart the breath
    // from its dimmest point.
    if (wanted == m_pulse.isPending()) {
        return;
    }
    if (!wanted) {
        m_pulse.cancel();
        return;
    }
    m_pulseStart = platform::service<platform::Clock>().uptime();
    m_pulse.every(1.0 / 30, [this] { repaintGuides(); });
}

void WatermarkOverlay::repaintGuides()
{
    // Only the discs change while they breathe.
    const WatermarkGuideSpace s = space();
    // The extra 3 points cover the rounding of the disc's position and its soft edges: D = 26
    // gives 16 points each way from the centre.
    const double reach = watermarkGuideSize(s, m_placement) / 2 + 3;
    for (const WatermarkGuideLook& look : watermarkGuideLooks(s, m_placement, m_flags)) {
        update(QRectF(look.centre - QPointF(reach, reach), look.centre + QPointF(reach, reach)).toAlignedRect());
    }
}

void WatermarkOverlay::setMark(const std::optional<WatermarkMark>& mark)
{
    m_flags.mark = mark;
    refresh();
}

void WatermarkOverlay::setContent(const WatermarkContent& content)
{
    m_placement.content = content;
    refresh();
}

// Stores the value in any case, but repaints and returns true only if it moved by more than
// 0.0001. Going from 0.04 to 0.04005 is stored and returns false.
bool WatermarkOverlay::setMarginValue(bool vertical, double value)
{
    double& field = vertical ? m_placement.marginYRatio : m_placement.marginRatio;
    const bool changed = std::abs(field - value) > 0.0001;
    field = value;
    if (changed) {
        refresh();
    }
    return changed;
}

void WatermarkOverlay::setShowingMarginGuides(bool showing)
{
    // Stores the new value and compares the old one in a single step, so setting the same state
    // again costs no repaint.
    if (std::exchange(m_flags.showingMarginGuides, showing) != showing) {
        refresh();
    }
}

void WatermarkOverlay::setCleanPreview(bool clean)
{
    if (std::exchange(m_flags.cleanPreview, clean) != clean) {
        refresh();
    }
}

void WatermarkOverlay::setSpacePreview(bool space)
{
    if (std::exchange(m_flags.spacePreview, space) != space) {
        refresh();
    }
}

void WatermarkOverlay::setHoverPoint(std::optional<QPointF> point)
{
    const auto& old = m_flags.hover;
    // Moves under one image pixel are not stored, so small steps add up against the last stored
    // point. From (10, 10), a move to (10.6, 10.6) is 0.85 and ignored; (10.8, 10.8) is 1.13 and
    // stored.
    const bool store = old.has_value() != point.has_value()
        || (old && point && std::hypot(old->x() - point->x(), old->y() - point->y()) >= 1);
    if (!store) {
        return;
    }
    m_flags.hover = point;
    // Without a mark the guides do not depend on the pointer, so the point is kept but nothing is
    // repainted.
    if (m_flags.active && m_flags.mark) {
        refresh();
    }
}

// Switching off forgets the pointer and both previews, so the next activation starts without them.
// The mark, the margins and showingMarginGuides are kept.
void WatermarkOverlay::setActive(bool active)
{
    const bool changed = m_flags.active != active;
    m_flags.active = active;
    if (!active) {
        m_flags.hover.reset();
        m_flags.cleanPreview = false;
        m_flags.spacePreview = false;
    }
    refresh();
    if (changed) {
        // Screen readers see the overlay only while the mode is on.
        QAccessible::State visibility;
        // In this event the state names the bits that changed, not their new values, so invisible
        // is set for both directions.
        visibility.invisible = true;
        QAccessibleStateChangeEvent event(this, visibility);
        QAccessible::updateAccessibility(&event);
    }
}

void WatermarkOverlay::setOverlayEnabled(bool enabled)
{
    m_flags.enabled = enabled;
    refresh();
}

std::optional<WatermarkPosition> WatermarkOverlay::positionAt(QPointF imagePoint) const
{
    return watermarkPositionAt(imagePoint, space(), m_placement);
}

double WatermarkOverlay::guideSize() const
{
    return watermarkGuideSize(space(), m_placement);
}

// Only emits the signal, and only while active; the mark shown here does not change until setMark
// is called.
bool WatermarkOverlay::performAccessibilityAction(WatermarkPosition position)
{
    if (!m_flags.active) {
        return false;
    }
    Q_EMIT positionSelected(position);
    return true;
}

// Needs m_flags.mark to be set, as it is dereferenced below. The reference is to the cache's
// image, whose contents are replaced when a later call finds a different mark, image size,
// transform, widget size or pixel ratio.
const QImage& WatermarkOverlay::preview(const WatermarkGuideSpace& space, double devicePixelRatio) const
{
    PreviewCache& c = m_cache;
    if (c.mark == m_flags.mark && c.image == space.image && c.imageToOverlay == space.imageToOverlay && c.size == size()
        && c.devicePixelRatio == devicePixelRatio && !c.rendered.isNull()) {
        return c.rendered;
    }
    c.mark = m_flags.mark;
    c.image = space.image;
    c.imageToOverlay = space.imageToOverlay;
    c.size = size();
    c.devicePixelRatio = devicePixelRatio;
    // A 400 x 300 widget at ratio 1.5 gets 600 x 450 pixels. At least 1 x 1 keeps an empty widget
    // from asking for a null image.
    const QSize pixels = (QSizeF(size()) * devicePixelRatio).toSize().expandedTo(QSize(1, 1));
    c.rendered = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    c.rendered.setDevicePixelRatio(devicePixelRatio);
    c.rendered.fill(Qt::transparent);
    QPainter painter(&c.rendered);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setTransform(space.imageToOverlay, true);
    // Set after the transform, so the rectangle and its radius of 12 are in image pixels and scale
    // with the zoom.
    painter.setClipPath(skin::continuousRoundedRectPath(QRectF(QPointF(0, 0), space.image), 12));
    drawWatermark(painter, *m_flags.mark, space.image.width(), space.image.height());
    return c.rendered;
}

void WatermarkOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawContents(painter);
}

// Draws from back to front and leaves the painter's state as it found it. The const drawing reads
// the clock but never starts or stops the pulse.
void WatermarkOverlay::drawContents(QPainter& painter) const
{
    const WatermarkGuideSpace s = space();
    if (!s.hasImage()) {
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The mark depends neither on the active flag nor on the previews, so clean and space preview
    // hide the guides and keep the mark.
    if (m_flags.enabled && m_flags.mark) {
        const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        painter.drawImage(QPointF(0, 0), preview(s, dpr));
    }
    if (const auto margins = watermarkMarginGuides(s, m_placement, m_flags)) {
        painter.fillPath(margins->veil, skin::rgbColor(0x12141C, 0.12));
        // The gradient's rectangle is 4 points larger than the frame so that it also spans the
        // width of the strokes.
        const QRectF G = margins->frame.adjusted(-4, -4, 4, 4);
        painter.setOpacity(margins->hairlineOpacity);
        QPainterPath hairline;
        hairline.addRoundedRect(margins->frame, margins->innerRadius, margins->innerRadius);
        painter.strokePath(hairline, QPen(QBrush(guideGradient(G)), 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setOpacity(0.98);
        painter.strokePath(margins->corners,
                           QPen(QBrush(guideGradient(G)), 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // drawGuide fills its disc at the painter's current opacity, so this has to be back at 1
        // before the guides.
        painter.setOpacity(1);
    }
    const double D = watermarkGuideSize(s, m_placement);
    std::optional<WatermarkGuideBreath> breath;
    // With no pulse running, as under reduced motion, breath stays empty and the guides are drawn
    // steady at their own opacities.
    if (m_pulse.isPending()) {
        breath = watermarkGuideBreath(platform::service<platform::Clock>().uptime() - m_pulseStart);
    }
    for (const WatermarkGuideLook& look : watermarkGuideLooks(s, m_placement, m_flags)) {
        drawGuide(painter, look, D, look.breathing ? breath : std::nullopt);
    }
    const QString swipeText = foundation::localized(QStringLiteral("涂抹代表铺满"));
    const QFont font = swipeFont();
    // The text is measured in the font it is drawn with, so the pill fits it; text too wide for
    // the limited pill is truncated.
    if (const auto swipe = watermarkSwipeHint(s, m_placement, m_flags,
                                              skin::typographicWidth(skin::StyledText(swipeText, font, Qt::white)))) {
        // The still form of the hint: the whole trail, the dot at its end, the pill under it.
        painter.setOpacity(0.88);
        // The dark line is 2 points wider than the coloured one above it, leaving a rim of 1 point
        // on each side.
        painter.strokePath(swipe->trail,
                           QPen(QColor::fromRgbF(0, 0, 0, 0.24f), 5.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.strokePath(swipe->trail,
                           QPen(QBrush(guideGradient(swipe->trail.boundingRect().adjusted(-10, -10, 10, 10))), 3.4,
                                Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setOpacity(1);
        const QPointF end = swipe->trail.pointAtPercent(1);
        painter.setPen(QPen(Qt::white, 1.8));
        painter.setBrush(skin::paletteAccentBlue());
        painter.drawEllipse(end, 5.5, 5.5);
        painter.setOpacity(0.92);
        // Radius 11 is half the pill's height of 22, which makes its ends round.
        const QPainterPath pill = skin::continuousRoundedRectPath(swipe->pill, 11);
        QColor fill = skin::paletteCharcoal();
        fill.setAlphaF(0.88f);
        painter.fillPath(pill, fill);
        painter.strokePath(pill, QPen(QColor::fromRgbF(1, 1, 1, 0.18f), 0.8));
        skin::drawTruncatedLine(painter, skin::StyledText(swipeText, font, QColor::fromRgbF(1, 1, 1, 0.94f)),
                                Qt::AlignCenter, swipe->pill);
    }
    painter.restore();
}

} // namespace vq::annotations
