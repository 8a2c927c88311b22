/*
 * Shows the staging rectangle in a frameless window and turns mouse and key events into edits of
 * the model and signals to the owner. Mouse events go to the model first; its answers decide
 * whether to repaint, which cursor to set and whether to emit rectChanged. Painting reads the
 * model afresh each time, so a change needs only an update(). The keyboard is grabbed explicitly
 * after the window is shown, with timed retries until the grab succeeds or the attempts run out.
 */
#include "capture/timed/TimedStagingView.h"

#include "capture/CaptureLog.h"
#include "foundation/Localized.h"
#include "foundation/Weakly.h"
#include "platform/Clock.h"
#include "skin/Fonts.h"
#include "skin/OverlayPromptLayout.h"
#include "skin/OverlayPromptRenderer.h"
#include "skin/RoundedRectPath.h"
#include "skin/SoftShadow.h"
#include "skin/StyledText.h"
#include "skin/TruncatedLine.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace vq::capture {

namespace {

// Forty waits of 0.05 seconds mean the grab is given up after roughly two seconds.
constexpr int kGrabAttempts = 40;
constexpr double kGrabRetry = 0.05;

QColor black(double alpha)
{
    return QColor::fromRgbF(0, 0, 0, float(alpha));
}
QColor white(double alpha)
{
    return QColor::fromRgbF(1, 1, 1, float(alpha));
}
QColor hex(QRgb rgb, double alpha)
{
    QColor c = QColor::fromRgb(rgb);
    c.setAlphaF(float(alpha));
    return c;
}

void strokeDashed(QPainter& p, const QPainterPath& path, const QColor& under, double underWidth, const QColor& over,
                  double overWidth, double on, double off)
{
    // The solid line lies under the dashes and shows through their gaps, so the outline stays
    // visible on both light and dark content.
    p.strokePath(path, QPen(under, underWidth));
    QPen dashed(over, overWidth);
    // Qt's dash lengths are in units of the pen width.
    dashed.setDashPattern({on / overWidth, off / overWidth});
    // Qt's default square cap would lengthen each dash by half the pen width at both ends and
    // narrow the gaps.
    dashed.setCapStyle(Qt::FlatCap);
    p.strokePath(path, dashed);
}

} // namespace

TimedStagingView::TimedStagingView(const QSizeF& size, const QRectF& rect, TimedCaptureMode mode, double scale,
                                   const QImage& background)
    : QWidget(nullptr,
              Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint),
      m_model(size, rect, mode), m_scale(std::max(scale, 1.0)), m_background(background)
{
    setWindowTitle(foundation::localized(QStringLiteral("Vorquell · 定时截图选框")));
    setAccessibleName(QStringLiteral("vorquell-timed-staging"));
    // With a background picture the window can be opaque; without one the screen below has to show
    // through.
    setAttribute(Qt::WA_TranslucentBackground, background.isNull());
    // Closing this window neither counts towards ending the application nor, with the next
    // attribute, deletes the object.
    setAttribute(Qt::WA_QuitOnClose, false);
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Without tracking, move events come only while a button is held, and the cursor could not
    // follow the grips on hover.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    resize(QSizeF(size).toSize());
}

TimedStagingView::~TimedStagingView() = default;

void TimedStagingView::setMode(TimedCaptureMode mode)
{
    if (m_model.setMode(mode)) {
        // The pointer may be resting, so the cursor for the new mode is set now and not at the
        // next move.
        updateCursor(mapFromGlobal(QCursor::pos()));
        update();
    }
}

void TimedStagingView::setDark(bool dark)
{
    if (dark != m_dark) {
        m_dark = dark;
        update();
    }
}

void TimedStagingView::setBackground(const QImage& background)
{
    m_background = background;
    // Decides the window's visual: only before the native window exists.
    setAttribute(Qt::WA_TranslucentBackground, background.isNull());
    update();
}

void TimedStagingView::present(const QRect& qtGeometry)
{
    setGeometry(qtGeometry);
    show();
    bringForward();
}

void TimedStagingView::bringForward()
{
    raise();
    takeKeyboard();
}

void TimedStagingView::takeKeyboard()
{
    activateWindow();
    setFocus(Qt::OtherFocusReason);
    updateCursor(mapFromGlobal(QCursor::pos()));
    // Each call starts a new generation, which makes retries left over from an earlier call stop.
    ++m_grabGeneration;
    grabKeyboard(0);
}

// Without a window manager's focus (the window bypasses it) the keys come through a grab; a
// window not mapped yet refuses it, so it is tried again shortly.
void TimedStagingView::grabKeyboard(int attempt)
{
    QWindow* window = windowHandle();
    // The order matters: the native window must exist and be exposed before the grab is tried, and
    // only a successful grab ends the retries.
    if (window && window->isExposed() && window->setKeyboardGrabEnabled(true)) {
        qCInfo(lcCapture) << "timed staging has the keyboard";
        return;
    }
    if (attempt >= kGrabAttempts) {
        qCWarning(lcCapture) << "the timed staging window could not take the keyboard";
        return;
    }
    const quint64 generation = m_grabGeneration;
    platform::service<platform::Clock>().after(kGrabRetry,
                                               foundation::weakly(*this, [generation, attempt](TimedStagingView& view) {
                                                   // A retry that fires after the window was hidden, or
                                                   // after a newer takeKeyboard(), ends here without
                                                   // grabbing.
                                                   if (view.isVisible() && view.m_grabGeneration == generation) {
                                                       view.grabKeyboard(attempt + 1);
                                                   }
                                               }));
}

QString TimedStagingView::sizeLabelText() const
{
    const QRectF r = m_model.selectionRect();
    // Rounding happens after scaling: a width of 100.5 points at scale 2 reads 201. The integer
    // type keeps decimals out of the text.
    return QStringLiteral("%1 × %2 px")
        .arg(qlonglong(std::round(r.width() * m_scale)))
        .arg(qlonglong(std::round(r.height() * m_scale)));
}

QString TimedStagingView::hintText() const
{
    return m_model.mode() == TimedCaptureMode::region
        ? foundation::localized(QStringLiteral("拖动移动选框或拽边角调大小 · 回车开始倒计时 · Esc 取消"))
        : foundation::localized(QStringLiteral("已选全屏 · 按回车或点顶部开始 · Esc 取消"));
}

void TimedStagingView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintContent(painter);
}

void TimedStagingView::paintContent(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(QPointF(0, 0), QSizeF(size()));
    if (!m_background.isNull()) {
        p.drawImage(bounds, m_background);
    }
    // Covers the whole window, including the inside of the rectangle that the shade below leaves
    // open.
    p.fillRect(bounds, black(0.006));
    const QRectF r = m_model.selectionRect();
    if (m_model.mode() == TimedCaptureMode::full) {
        QPainterPath outline;
        // The inset keeps the full width of the stroke inside the window's edge.
        outline.addRect(bounds.adjusted(2.5, 2.5, -2.5, -2.5));
        strokeDashed(p, outline, black(0.42), 1.8, white(0.94), 1.5, 6, 5);
    } else {
        QPainterPath shade;
        // The selection lies inside the bounds and is counted twice, so under this rule it becomes
        // a hole in the shade.
        shade.setFillRule(Qt::OddEvenFill);
        shade.addRect(bounds);
        shade.addRect(r);
        p.fillPath(shade, black(0.44));
        if (m_model.dragging()) {
            QPen grid(white(0.2), 0.6);
            p.setPen(grid);
            // Lines at one and two thirds: a rectangle from x = 100 with width 300 gets them at
            // 200 and 300.
            for (int i = 1; i <= 2; ++i) {
                const double x = r.left() + r.width() * i / 3.0, y = r.top() + r.height() * i / 3.0;
                p.drawLine(QPointF(x, r.top()), QPointF(x, r.bottom()));
                p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
            }
        }
        QPainterPath outline;
        outline.addRect(r);
        strokeDashed(p, outline, black(0.48), 1.6, white(0.96), 1.5, 5, 4);
        // The dots are drawn with a radius of 3.9, while the model is given a grip radius of 12,
        // so a press need not hit the dot itself.
        const QPointF grips[] = {
            r.topLeft(),     {r.center().x(), r.top()},    r.topRight(),   {r.right(), r.center().y()},
            r.bottomRight(), {r.center().x(), r.bottom()}, r.bottomLeft(), {r.left(), r.center().y()}};
        p.setPen(QPen(black(0.46), 1.2));
        p.setBrush(Qt::white);
        for (const QPointF& g : grips) {
            p.drawEllipse(g, 3.9, 3.9);
        }
        // Size label.
        const QFont font = skin::interfaceFont(12.5, QFont::DemiBold);
        const QString text = sizeLabelText();
        // The added 20 points leave 10 on each side of the text.
        const double pillW = std::ceil(QFontMetricsF(font).horizontalAdvance(text)) + 20, pillH = 22;
        double x = r.left();
        const double maxX = bounds.width() - pillW - 8;
        // In a window too narrow for the label and its 8-point margins the limits would cross,
        // which std::clamp does not allow; the label then stays at the rectangle's left edge.
        if (maxX > 8) {
            x = std::clamp(x, 8.0, maxX);
        }
        // With 34 points free above, the label goes there: a top of 34 puts it at 6 to 28, 6
        // points clear of the rectangle. Otherwise it moves inside the top edge, but stays at
        // least 8 points above the window's bottom.
        const double y = r.top() >= 34 ? r.top() - 28 : std::min(r.top() + 8, bounds.height() - 30);
        const QRectF pill(x, y, pillW, pillH);
        p.setPen(Qt::NoPen);
        p.setBrush(m_dark ? hex(0x2B2D32, 0.96) : hex(0xF7FBFF, 0.96));
        p.drawPath(skin::continuousRoundedRectPath(pill, 6));
        if (!m_dark) {
            p.strokePath(skin::continuousRoundedRectPath(pill.adjusted(0.4, 0.4, -0.4, -0.4), 5.6),
                         QPen(hex(0x374252, 0.14), 0.75));
        }
        skin::drawTruncatedLine(p, skin::StyledText(text, font, m_dark ? QColor(Qt::white) : QColor::fromRgb(0x26303E)),
                                Qt::AlignCenter, pill);
    }
    // Hint.
    const QString hint = hintText();
    // Leaves 16 points on either side of the hint at its widest.
    const double w = skin::prompt::preferredWidth(hint, 12.5, bounds.width() - 32);
    if (w > 4) {
        const QRectF pill(std::round((bounds.width() - w) / 2), bounds.height() - 68, w, 34);
        const double radius = std::min(17.0, pill.height() / 2);
        const QPainterPath capsule = skin::continuousRoundedRectPath(pill, radius);
        skin::drawSoftShadow(p, capsule, 10, QPointF(0, 3), black(m_dark ? 0.34 : 0.14));
        p.fillPath(capsule, m_dark ? hex(0x14161B, 0.9) : hex(0xFBFCFF, 0.96));
        // The edge line is inset by about half its width so that it falls inside the capsule; the
        // radius shrinks by the same 0.4, from 17 to 16.6.
        p.strokePath(skin::continuousRoundedRectPath(pill.adjusted(0.4, 0.4, -0.4, -0.4), std::max(1.0, 16.6)),
                     QPen(m_dark ? white(0.15) : hex(0x0F172A, 0.11), 0.75));
        skin::prompt::draw(hint, m_dark, p, pill, 12.5);
    }
}

void TimedStagingView::updateCursor(QPointF point)
{
    setCursor(m_model.cursorAt(point));
}

void TimedStagingView::mousePressEvent(QMouseEvent* event)
{
    // The right button cancels in both modes, even during a drag.
    if (event->button() == Qt::RightButton) {
        Q_EMIT cancelled();
        return;
    }
    if (event->button() != Qt::LeftButton || m_model.mode() != TimedCaptureMode::region) {
        return;
    }
    m_model.press(event->position());
    if (m_model.activeHandle() == SelectionHandle::inside) {
        setCursor(Qt::ClosedHandCursor);
    } else {
        updateCursor(event->position());
    }
    // The grid of thirds appears as soon as a drag starts, before the rectangle has changed.
    update();
}

void TimedStagingView::mouseMoveEvent(QMouseEvent* event)
{
    // Returns false when no drag is running, so plain hovering falls through to the cursor update
    // without a repaint.
    if (m_model.drag(event->position())) {
        update();
    }
    if (!m_model.dragging()) {
        updateCursor(event->position());
    }
}

void TimedStagingView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        return;
    }
    // Must be read before release(), which clears the drag.
    const bool wasDragging = m_model.dragging();
    const auto report = m_model.release(event->position());
    if (!wasDragging) {
        return;
    }
    updateCursor(event->position());
    // Needed even without a report: the grid has to go, and a click outside may have put the old
    // rectangle back.
    update();
    if (report) {
        Q_EMIT rectChanged(*report);
    }
}

void TimedStagingView::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        Q_EMIT cancelled();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        Q_EMIT confirmed();
        return;
    default:
        break;
    }
    // arrow() changes the model in place, so the old rectangle is copied first to tell whether a
    // repaint is needed. The signal goes out either way, for instance when the rectangle already
    // touches the edge.
    const QRectF before = m_model.selectionRect();
    if (const auto moved = m_model.arrow(event->key(), event->modifiers() & Qt::ShiftModifier)) {
        if (*moved != before) {
            update();
        }
        Q_EMIT rectChanged(*moved);
        return;
    }
    // Keys not handled here, and arrows in full mode, get the default treatment.
    QWidget::keyPressEvent(event);
}

} // namespace vq::capture
