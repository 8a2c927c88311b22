/*
 * Keeps a session's bar in a floating window, centred near the bottom of the session's display.
 * The session's signals and present() both lead to place(), which sizes the bar first and then
 * fits the window to it.
 */
#include "recording/ui/RecordingPanel.h"

#include "foundation/Localized.h"
#include "platform/GlobalCoordinates.h"
#include "recording/RegionRecorder.h"
#include "recording/ui/RecordingBar.h"
#include "skin/FloatingWindow.h"

#include <algorithm>
#include <cmath>

namespace vq::recording {

namespace {

constexpr double kBarHeight = 80;
constexpr double kMaxWidth = 780;
constexpr double kMinWidth = 360;
constexpr double kBottomGap = 24;

} // namespace

RecordingPanel::RecordingPanel(RegionRecorder& session, QObject* parent)
    : QObject(parent), m_session(session),
      m_window(std::make_unique<skin::FloatingWindow>(nullptr, Qt::WindowDoesNotAcceptFocus))
{
    m_window->setWindowTitle(foundation::localized(QStringLiteral("Vorquell · 选区录屏")));
    m_window->setObjectName(QStringLiteral("vorquell-recording-panel"));
    m_window->setAttribute(Qt::WA_TranslucentBackground);
    m_bar = new RecordingBar(session, m_window.get());
    // A hidden panel skips these changes; present() places it afresh before showing it.
    connect(&session, &RegionRecorder::chromeChanged, this, [this] {
        if (m_window->isVisible()) {
            place();
        }
    });
    connect(&session, &RegionRecorder::geometryChanged, this, [this] {
        if (m_window->isVisible()) {
            place();
        }
    });
}

RecordingPanel::~RecordingPanel() = default;

void RecordingPanel::present(bool islandMode)
{
    if (islandMode) {
        m_window->hide();
        return;
    }
    place();
    m_window->show();
    m_window->raise();
}

bool RecordingPanel::isVisible() const
{
    return m_window->isVisible();
}

void RecordingPanel::place()
{
    const platform::ScreenRef& screen = m_session.screen();
    const QRectF visible = screen ? screen->visibleFrame : QRectF(0, 0, 1280, 800);
    // The display's bound leaves 8 points per side but never drops below 360. A bar that fits in
    // 900 on a display 700 wide gets 684; one that fits in 300 stays at 300, as 360 is no minimum
    // for the bar itself.
    const double width = std::min({m_bar->fittingWidth(), kMaxWidth, std::max(visible.width() - 16, kMinWidth)});
    // Must come before the frame is worked out, which reads the bar's width.
    if (std::abs(m_bar->width() - width) > 0.5 || m_bar->height() != int(kBarHeight)) {
        m_bar->resize(int(std::ceil(width)), int(kBarHeight));
    }
    // Centred low on the display (y-up: above its visible bottom).
    const QRectF frame(visible.center().x() - m_bar->width() / 2.0, visible.top() + kBottomGap, m_bar->width(),
                       kBarHeight);
    // Rounds outwards to whole pixels, so a fractional frame does not cut the bar.
    const QRect qt = platform::GlobalCoordinates::current().rectToQt(frame).toAlignedRect();
    if (m_window->geometry() != qt) {
        m_window->setGeometry(qt);
    }
}

} // namespace vq::recording
