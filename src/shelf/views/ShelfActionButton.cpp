#include "shelf/views/ShelfActionButton.h"

#include "foundation/Weakly.h"
#include "platform/Clock.h"
#include "platform/Services.h"
#include "shelf/views/RoundActionButton.h"
#include "skin/Motion.h"

#include <QMouseEvent>

#include <algorithm>
#include <QPainter>
#include <QPointer>

namespace vq::shelf {

ShelfActionButton::ShelfActionButton(QString symbol, QString title, QString help, QWidget* parent)
    : FlippedView(parent), m_symbol(std::move(symbol)), m_title(std::move(title)), m_help(std::move(help))
{
    setAccessibleName(m_title);
    applyHelp();
    resize(26, 26);
}

ShelfActionButton::~ShelfActionButton()
{
    if (m_pulseTask != 0) {
        platform::service<platform::Clock>().cancel(m_pulseTask);
    }
}

void ShelfActionButton::setTitle(const QString& title)
{
    m_title = title;
    setAccessibleName(title);
    applyHelp();
}

void ShelfActionButton::setSymbol(const QString& symbol)
{
    if (symbol != m_symbol) {
        m_symbol = symbol;
        update();
    }
}

void ShelfActionButton::applyHelp()
{
    const QString help = m_customHelp.value_or(helpText());
    setAccessibleDescription(help);
    setToolTip(help);
}

RoundButtonLook ShelfActionButton::look() const
{
    RoundButtonLook look;
    static_cast<RoundButtonState&>(look) = m_round;
    look.symbol = m_symbol;
    look.highlighted = m_pressed;
    look.pulseAlpha = m_pulseAlpha;
    return look;
}

void ShelfActionButton::paintButton(QPainter& painter) const
{
    if (m_entrance != EntrancePose{}) {
        const QPointF centre = QRectF(rect()).center();
        painter.translate(centre + QPointF(m_entrance.dx, 0));
        painter.scale(m_entrance.scale, m_entrance.scale);
        painter.translate(-centre);
        painter.setOpacity(painter.opacity() * m_entrance.opacity);
    }
    if (m_fxScale != 1.0) {
        const QPointF centre = QRectF(rect()).center();
        painter.translate(centre);
        painter.scale(m_fxScale, m_fxScale);
        painter.translate(-centre);
    }
    drawRoundActionButton(painter, look(), QSizeF(size()));
}

void ShelfActionButton::paintEvent(QPaintEvent*)
{
    if (overhangCarried() && !overhangRect().isEmpty()) {
        return;  // swollen past its bounds: the effects layer paints it whole
    }
    QPainter painter(this);
    paintButton(painter);
}

QRectF ShelfActionButton::overhangRect() const
{
    if (isHidden()) {
        return {};
    }
    if (m_entrance != EntrancePose{}) {
        // Drawn aside (over the capture button) while it springs out.
        const QRectF bounds(rect());
        const QSizeF size = bounds.size() * m_entrance.scale * std::max(m_fxScale, 1.0);
        const QPointF centre = bounds.center() + QPointF(m_entrance.dx, 0);
        return QRectF(centre - QPointF(size.width() / 2, size.height() / 2), size).adjusted(-1, -1, 1, 1);
    }
    return swollen(QRectF(rect()), m_fxScale);
}

void ShelfActionButton::setEntrancePose(const EntrancePose& pose)
{
    if (pose == m_entrance) {
        return;
    }
    m_entrance = pose;
    update();
    overhangChanged();
}

void ShelfActionButton::paintOverhang(QPainter& painter) const
{
    paintButton(painter);
}

void ShelfActionButton::setFxScale(double scale)
{
    if (const auto next = snapFxScale(m_fxScale, scale)) {
        m_fxScale = *next;
        update();
    }
    // Also when only the colours moved: a carried button is repainted where it overhangs.
    overhangChanged();
}

void ShelfActionButton::setPlusEffects(double backingBlend, double tintBlend, double rotateBlend, double landFlashAlpha,
                                       double landRimAlpha)
{
    m_round.plusBackingBlend = backingBlend;
    m_round.plusTintBlend = tintBlend;
    m_round.plusRotateBlend = rotateBlend;
    m_round.plusLandFlashAlpha = landFlashAlpha;
    m_round.plusLandRimAlpha = landRimAlpha;
}

void ShelfActionButton::setManageUndoMotion(double rotation, double breath)
{
    m_round.manageUndoRotation = rotation;
    m_round.manageUndoBreath = breath;
}

void ShelfActionButton::resetPlusEffects()
{
    RoundButtonState& r = m_round;
    const bool atRest = r.plusBackingBlend == 0 && r.plusRotateBlend == 0 && r.plusTintBlend == 0
                        && r.plusLandFlashAlpha == 0 && r.plusLandRimAlpha == 0 && m_fxScale == 1.0;
    r.plusBackingBlend = r.plusRotateBlend = r.plusTintBlend = r.plusLandFlashAlpha = r.plusLandRimAlpha = 0;
    m_fxScale = 1.0;
    if (!atRest) {
        update();
        overhangChanged();
    }
}

void ShelfActionButton::startPulse()
{
    stopPulse();
    if (reducedMotion()) {
        update();
        return;
    }
    auto& clock = platform::service<platform::Clock>();
    m_pulseAlpha = 0.95;
    m_pulseStart = clock.uptime();
    update();
    m_pulseTask = clock.every(1.0 / 30, weakly(*this, [](ShelfActionButton& button) {
        const double elapsed = platform::service<platform::Clock>().uptime() - button.m_pulseStart;
        if (elapsed >= kPulseDuration) {
            button.stopPulse();
            return;
        }
        button.m_pulseAlpha = pulseAlphaAt(elapsed);
        button.update();
    }));
}

void ShelfActionButton::stopPulse()
{
    if (m_pulseTask != 0) {
        platform::service<platform::Clock>().cancel(m_pulseTask);
        m_pulseTask = 0;
    }
    if (m_pulseAlpha != 0) {
        m_pulseAlpha = 0;
        update();
    }
}

void ShelfActionButton::hideEvent(QHideEvent* event)
{
    FlippedView::hideEvent(event);
    // A hidden button keeps no animation running.
    stopPulse();
    overhangChanged();
}

void ShelfActionButton::showEvent(QShowEvent* event)
{
    FlippedView::showEvent(event);
    overhangChanged();
}

void ShelfActionButton::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
    update();
}

void ShelfActionButton::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    update();
    if (click) {
        Q_EMIT triggered();
    }
}

} // namespace vq::shelf
