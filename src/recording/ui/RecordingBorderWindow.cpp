/*
 * Keeps a click-through border window around the recorded area in step with a recorder. The
 * recorder's chrome and phase signals lead to follow(), which sets the view's state, shows or
 * hides the window and starts or stops the turning animation; geometry changes lead to place().
 * show() and hide() only record a wish that follow() weighs against the recorder's phase.
 */
#include "recording/ui/RecordingBorderWindow.h"

#include "foundation/Localized.h"
#include "platform/Clock.h"
#include "platform/GlobalCoordinates.h"
#include "platform/Services.h"
#include "recording/RecordingLog.h"
#include "recording/RegionRecorder.h"
#include "recording/ui/RecordingFrameView.h"
#include "skin/FloatingWindow.h"

#include <QRegion>

#include <cmath>

namespace vq::recording {

namespace {

// 4.8 degrees a step, an eighth of a colour band: the turn reads as smooth. The island's frames come
// 15 or 30 times a second on the same ticker, so every step shares a wake-up with one of them.
constexpr double kSpinInterval = 1.0 / 15.0;

// A full-screen recording has its border only during setup; once it begins, the border goes away.
bool borderShownIn(const RegionRecorder& recorder)
{
    return !recorder.fullScreen() || recorder.phase() == RecordingPhase::ready;
}

} // namespace

RecordingBorderWindow::RecordingBorderWindow(RegionRecorder& recorder, QObject* parent)
    : QObject(parent), m_recorder(recorder),
      m_window(std::make_unique<skin::FloatingWindow>(nullptr,
                                                      Qt::X11BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus))
{
    m_window->setWindowTitle(foundation::localized(QStringLiteral("Vorquell · 录屏区域")));
    m_window->setObjectName(QStringLiteral("vorquell-recording-border"));
    m_window->setAttribute(Qt::WA_TranslucentBackground);
    m_window->setNonActivating(true);
    m_window->setClickThrough(true);
    m_view = new RecordingFrameView(recorder.fullScreen(), m_window.get());
    connect(&recorder, &RegionRecorder::chromeChanged, this, &RecordingBorderWindow::follow);
    connect(&recorder, &RegionRecorder::phaseChanged, this, &RecordingBorderWindow::follow);
    connect(&recorder, &RegionRecorder::geometryChanged, this, &RecordingBorderWindow::place);
    place();
}

RecordingBorderWindow::~RecordingBorderWindow()
{
    // The ticker's callback uses this object, so it must be cancelled before the members go.
    spin(false);
}

RecordingFrameView* RecordingBorderWindow::view() const
{
    return m_view.data();
}

void RecordingBorderWindow::show()
{
    m_wanted = true;
    follow();
}

void RecordingBorderWindow::hide()
{
    m_wanted = false;
    follow();
}

bool RecordingBorderWindow::isVisible() const
{
    return m_window->isVisible();
}

void RecordingBorderWindow::place()
{
    const QRectF frame = m_recorder.borderFrame();
    // Rounds outwards to whole pixels, so a fractional frame is not cut.
    const QRect qt = platform::GlobalCoordinates::current().rectToQt(frame).toAlignedRect();
    m_view->setFullScreen(m_recorder.fullScreen());
    if (m_window->geometry() != qt) {
        m_window->setGeometry(qt);
    }
    m_view->setGeometry(QRect(QPoint(0, 0), qt.size()));
    // Only the band outside the recorded area belongs to the window.
    const QRect all(QPoint(0, 0), qt.size());
    const int margin = m_recorder.fullScreen() ? 6 : int(kRecordingBorderMargin);
    // The hole is the window less the margin on each side: with a margin of 6, a 400 by 300 window
    // loses its inner 388 by 288.
    m_window->setMask(QRegion(all).subtracted(QRegion(all.adjusted(margin, margin, -margin, -margin))));
}

void RecordingBorderWindow::follow()
{
    const RecordingChrome& chrome = m_recorder.chrome();
    m_view->setState(chrome.borderRecording, chrome.borderPaused);
    const bool shown = m_wanted && m_recorder.phase() != RecordingPhase::finished && borderShownIn(m_recorder);
    if (shown && !m_window->isVisible()) {
        // Placed first, so the window does not appear at an outdated position.
        place();
        m_window->show();
        m_window->raise();
        qCDebug(lcRecording) << "recording border shown" << m_window->geometry();
    } else if (!shown && m_window->isVisible()) {
        m_window->hide();
        qCDebug(lcRecording) << "recording border hidden";
    }
    // Asked after setState(), since the style may depend on the state; a hidden border does not
    // keep the ticker running.
    spin(shown && m_view->style() && m_view->style()->spins);
}

void RecordingBorderWindow::spin(bool on)
{
    // follow() calls this on every change; returning early keeps a running turn from jumping back
    // to its start.
    if (on == m_spin.active()) {
        return;
    }
    if (!on) {
        m_spin.cancel();
        return;
    }
    m_spinStartedAt = platform::service<platform::Clock>().uptime();
    QPointer<RecordingFrameView> view = m_view;
    m_spin = platform::FrameTicker::shared().subscribe(kSpinInterval, [this, view] {
        if (!view) {
            return;
        }
        // The angle comes from elapsed time, not from counting ticks, so late or missed ticks
        // don't slow the turn. Only the fraction counts: 2.25 turns give -90 degrees.
        const double turns =
            (platform::service<platform::Clock>().uptime() - m_spinStartedAt) / kRecordingFrameTurnSeconds;
        view->setAngle(-360.0 * (turns - std::floor(turns)));
    });
}

} // namespace vq::recording
