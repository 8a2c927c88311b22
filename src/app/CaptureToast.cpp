/*
 * Shows one line of text in a small floating panel, holds it, fades it out and closes it. show()
 * first removes the earlier toast, then places the new panel and books its dismissal on the
 * platform clock; that task starts the fade and books a second one that closes the panel. The ids
 * of the two tasks are kept, with 0 for none, so that hide() or the next show() can cancel
 * whichever is pending.
 */
#include "app/CaptureToast.h"

#include "app/CaptureToastPlacement.h"
#include "foundation/Localized.h"
#include "foundation/ScreenLookup.h"
#include "platform/Compositing.h"
#include "platform/GlobalCoordinates.h"
#include "platform/Screens.h"
#include "platform/Services.h"
#include "skin/AlphaFade.h"
#include "skin/Fonts.h"
#include "skin/FloatingWindow.h"
#include "skin/PathPixelRegion.h"
#include "skin/RoundedRectPath.h"

#include <QFontMetricsF>
#include <QtGlobal>

#include <algorithm>
#include <QPainter>

namespace vq::app {

namespace {

constexpr double kFadeSeconds = 0.65;

// VORQUELL_TEST_TOAST_SECONDS holds every toast at least that long: a test that looks at a toast
// on a loaded machine may take longer to find it than it shows.
double shownSeconds(double duration)
{
    // Read once and kept for the life of the process. Unset or not a number, it is 0 and the
    // duration stands; set to 10, it keeps a toast of 2.4 seconds up for 10.
    static const double least = qEnvironmentVariableIntValue("VORQUELL_TEST_TOAST_SECONDS");
    return std::max(duration, least);
}

QFont toastFont()
{
    return skin::interfaceFont(13, QFont::Medium);
}

// Painting and the window mask both take their outline from here, so the shape that is cut matches
// the shape that is drawn.
QPainterPath toastOutline(const QSize& size)
{
    return skin::continuousRoundedRectPath(QRectF(QPointF(0, 0), QSizeF(size)), 12);
}

class ToastView final : public QWidget {
public:
    // opaque: the panel is shaped to the pixels the outline touches (no compositor), each painted
    // opaque, as a clear pixel there would show black.
    ToastView(QString text, bool opaque, QWidget* parent) : QWidget(parent), m_text(std::move(text)), m_opaque(opaque)
    {
        setAccessibleName(m_text);
        setObjectName(QStringLiteral("pirk-capture-feedback"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPainterPath outline = toastOutline(size());
        // With a compositor the alpha is qRound(242.25) = 242, slightly translucent; without one
        // it is 255.
        const QColor fill(28, 31, 38, m_opaque ? 255 : qRound(0.95 * 255));
        if (m_opaque) {
            // The antialiased fill below covers edge pixels only in part. Filling the touched
            // pixels whole beforehand leaves none of them partly clear.
            for (const QRect& r : skin::pathPixelRegion(outline)) {
                painter.fillRect(r, fill);
            }
        }
        painter.fillPath(outline, fill);
        painter.setPen(Qt::white);
        painter.setFont(toastFont());
        // Frame (12, 11.5, W - 24, 19) from the bottom left: 11.5 points from the top as well.
        const QRectF textRect(12, height() - 11.5 - 19, width() - 24, 19);
        // The panel's width is capped by the screen, so a long text may not fit and is then cut
        // with an ellipsis at its end.
        const QString shown = QFontMetricsF(painter.font()).elidedText(m_text, Qt::ElideRight, textRect.width());
        painter.drawText(textRect, Qt::AlignCenter, shown);
    }

private:
    QString m_text;
    bool m_opaque;
};

} // namespace

CaptureToast::~CaptureToast()
{
    // Also cancels the pending clock tasks, whose callbacks hold this object's address.
    hide();
}

void CaptureToast::show(const QString& text, const std::optional<QRectF>& anchor, double duration)
{
    auto& clock = platform::service<platform::Clock>();
    clock.cancel(m_dismiss);
    m_dismiss = 0;
    closePanel();

    auto& screens = platform::service<platform::Screens>();
    const QPointF pointer = screens.mouseLocation();
    const platform::ScreenRef screen =
        anchor ? foundation::screenForRect(anchor) : foundation::screenContaining(pointer);
    // The earlier toast is already gone at this point, so without a screen nothing is left
    // showing.
    if (!screen) {
        return;
    }
    // Measured with the font that paintEvent() uses; with another font the width would not fit the
    // text.
    const double width = captureToastWidth(QFontMetricsF(toastFont()).horizontalAdvance(text), screen->visibleFrame);
    const QRectF frame = captureToastFrame(width, anchor, pointer, screen->frame, screen->visibleFrame);

    auto* panel = new skin::FloatingWindow(nullptr, Qt::WindowDoesNotAcceptFocus | Qt::BypassWindowManagerHint);
    panel->setNonActivating(true);
    panel->setClickThrough(true);
    panel->setAttribute(Qt::WA_TranslucentBackground);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setWindowTitle(foundation::localized(QStringLiteral("Vorquell · 截图提示")));
    auto* view = new ToastView(text, !platform::service<platform::Compositing>().running(), panel);
    // Rounds outwards to whole pixels: a span from 100.5 to 320.5 becomes 100 to 321, 221 wide
    // instead of 220. The view and the mask take this size, not that of the frame, so they cover
    // the whole panel.
    const QRect qtFrame = platform::GlobalCoordinates::current().rectToQt(frame).toAlignedRect();
    panel->setGeometry(qtFrame);
    view->setGeometry(0, 0, qtFrame.width(), qtFrame.height());
    // Without a compositor the corners would show black: the shape cuts them away, keeping every
    // pixel of the soft edge.
    panel->setMask(skin::pathPixelRegion(toastOutline(qtFrame.size())));
    panel->show();
    m_panel = panel;

    // Lets the callbacks notice that their panel was deleted or replaced, so they do not fade or
    // close a newer toast.
    QPointer<skin::FloatingWindow> shown(panel);
    m_dismiss = clock.after(shownSeconds(duration), [this, shown] {
        m_dismiss = 0;
        if (!shown || m_panel != shown) {
            return;
        }
        skin::animateAlpha(shown, kFadeSeconds, 0);
        // Booked for the length of the fade, so the panel closes as it reaches zero opacity. A
        // toast of 2.4 seconds is therefore gone after about 3.05.
        m_fadeEnd = platform::service<platform::Clock>().after(kFadeSeconds, [this, shown] {
            m_fadeEnd = 0;
            if (shown && m_panel == shown) {
                closePanel();
            }
        });
    });
}

void CaptureToast::hide()
{
    platform::service<platform::Clock>().cancel(m_dismiss);
    m_dismiss = 0;
    closePanel();
}

void CaptureToast::closePanel()
{
    // A fade may be under way when a new toast arrives; its closing task must not outlive the
    // panel it was booked for.
    platform::service<platform::Clock>().cancel(m_fadeEnd);
    m_fadeEnd = 0;
    if (m_panel) {
        m_panel->hide();
        m_panel->close(); // deletes it
    }
    // Deletion on close is deferred to the event loop, so the pointer is cleared by hand for
    // panel() to report none at once.
    m_panel = nullptr;
}

} // namespace vq::app
