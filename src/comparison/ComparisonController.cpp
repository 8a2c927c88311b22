/*
 * Runs the life of the comparison window: it builds a floating window around a ComparisonSurface,
 * sizes it from a screen's visible frame, plays the opening motion and later closes it. Closing
 * with motion and closing at once both end in finishClose, which tears the surface down, hides the
 * window and emits closed. m_closing says that a close has begun and m_closed that it is finished;
 * together they keep the two paths from finishing twice. Screen and card rectangles arrive y up
 * and pass through toQt before they meet Qt geometry.
 */
#include "comparison/ComparisonController.h"

#include "comparison/ComparisonLog.h"
#include "comparison/ComparisonPane.h"
#include "comparison/ComparisonSurface.h"
#include "foundation/StandInImage.h"
#include "comparison/model/ComparisonGeometry.h"
#include "foundation/Pasteboard.h"
#include "editor/window/MotionImageCache.h"
#include "editor/window/PreviewMotion.h"
#include "foundation/Localized.h"
#include "foundation/MemoryRelief.h"
#include "foundation/ScreenLookup.h"
#include "foundation/Weakly.h"
#include "platform/Compositing.h"
#include "platform/DesktopAppearance.h"
#include "platform/GlobalCoordinates.h"
#include "platform/Preferences.h"
#include "platform/Services.h"
#include "skin/FloatingWindow.h"
#include "support/SupportSettings.h"

#include <QKeyEvent>
#include <QVBoxLayout>

#include <malloc.h>
#include <utility>

namespace vq::comparison {

namespace {

QList<QImage> standIns(const QList<QSize>& sizes)
{
    QList<QImage> images;
    for (const QSize& size : sizes) {
        images.append(foundation::standInImage(size));
    }
    return images;
}

QRectF toQt(const QRectF& yUp)
{
    return platform::GlobalCoordinates::current().rectToQt(yUp);
}

// The app's own setting is asked first; the desktop's preference counts only while that setting is
// off.
bool darkPreferred()
{
    return platform::readSetting(platform::service<platform::Preferences>(), support::SupportSettings::darkTheme)
        || platform::service<platform::DesktopAppearance>().prefersDark();
}

} // namespace

ComparisonController::ComparisonController(const QList<QImage>& images, std::optional<QRectF> sourceRect,
                                           QObject* parent)
    : QObject(parent)
{
    m_window = new skin::FloatingWindow;
    m_window->setObjectName(QStringLiteral("vorquell-comparison"));
    m_window->setWindowTitle(
        foundation::localized(QStringLiteral("Vorquell · {0} 张图片对比"), {qlonglong(images.size())}));
    // A translucent window needs a compositor to blend it, so the attribute is set only while one
    // runs.
    if (platform::service<platform::Compositing>().running()) {
        m_window->setAttribute(Qt::WA_TranslucentBackground);
    }
    m_surface = new ComparisonSurface(images, m_window);
    auto* layout = new QVBoxLayout(m_window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_surface);
    applyAppearance();

    // Sized and centred on the visible frame of the screen the images came from.
    const platform::ScreenRef screen = foundation::screenForRect(sourceRect);
    // With no screen found, an area of 1280 × 800 at the origin takes its place, so the window
    // still gets a size and a position.
    const QRectF visible = screen ? toQt(screen->visibleFrame) : QRectF(0, 0, 1280, 800);
    const QSizeF size = comparisonWindowSize(visible);
    const QSizeF minimum = comparisonMinimumSize(visible);
    m_window->setMinimumSize(minimum.toSize());
    // The centre less half the size is the top left corner: a 1000 × 600 window on the 1280 × 800
    // area has its centre at (640, 400) and starts at (140, 100).
    m_window->setGeometry(QRectF(visible.center() - QPointF(size.width() / 2, size.height() / 2), size).toRect());

    connect(m_surface, &ComparisonSurface::dismissRequested, this, &ComparisonController::closeWithMotion);
    m_window->onKey = foundation::weaklyOr(*this, false, [](ComparisonController& controller, QKeyEvent* event) {
        return controller.m_surface && controller.m_surface->handleKey(event);
    });
    // A pane can be fitted only once it has its geometry, so the layout comes first, and both come
    // before the opening motion.
    m_surface->layoutNow();
    m_surface->fitPanes();
    qCInfo(lcComparison) << "comparison opened with" << images.size() << "images";
    editor::previewmotion::open(m_window, sourceRect ? std::optional<QRectF>(toQt(*sourceRect)) : std::nullopt);
    m_window->raise();
    m_window->activateWindow();
}

ComparisonController::ComparisonController(const QList<QSize>& sizes, const QList<QImage>& reduced,
                                           std::optional<QRectF> sourceRect, QObject* parent)
    : ComparisonController(standIns(sizes), sourceRect, parent)
{
    for (int i = 0; i < m_surface->paneCount() && i < reduced.size(); ++i) {
        m_surface->pane(i).showReduced(reduced[i]);
    }
}

void ComparisonController::imagesDecoded(const QList<QImage>& images)
{
    // Decoding may end after the window has closed, and the images are then dropped. During a
    // closing motion m_closed is still false, so they are still handed on.
    if (!m_closed && m_surface) {
        m_surface->imagesDecoded(images);
    }
}

ComparisonController::~ComparisonController()
{
    // Closing here, while the object is still whole, lets closed reach its listeners before the
    // controller goes.
    if (!m_closed) {
        closeImmediately();
    }
    // Takes the surface with it as a child widget. The pointer is null if the window was deleted
    // elsewhere, and deleting null does nothing.
    delete m_window.data();
}

void ComparisonController::applyAppearance()
{
    if (m_surface) {
        m_surface->setDark(darkPreferred());
    }
}

void ComparisonController::closeWithMotion()
{
    if (m_closing || !m_window) {
        return;
    }
    m_closing = true;
    // Settles drafts and dismisses menus before the motion starts, so none is left open over a
    // moving window.
    m_surface->prepareToClose();
    std::optional<QRectF> target;
    // Without a callback, or when it returns nothing, target stays empty and the window's own
    // frame is used below.
    if (m_returnTarget) {
        if (const auto rect = m_returnTarget()) {
            target = toQt(*rect);
        }
    }
    if (!target) {
        // Into its own frame less 2.5 % on every side.
        const QRectF frame = m_window->geometry();
        // This leaves 95 % of each side: a 1000 × 800 window at the origin closes into 950 × 760
        // at (25, 20).
        target = frame.adjusted(frame.width() * 0.025, frame.height() * 0.025, -frame.width() * 0.025,
                                -frame.height() * 0.025);
    }
    qCInfo(lcComparison) << "comparison closing";
    // m_closed is set only by finishClose at the end of the motion, so closeImmediately can still
    // overtake it.
    editor::previewmotion::close(
        m_window, target, foundation::weakly(*this, [](ComparisonController& controller) { controller.finishClose(); }),
        foundation::weaklyOr(*m_surface, QImage(), [](ComparisonSurface& surface) { return surface.motionPicture(); }));
}

void ComparisonController::closeImmediately()
{
    // Tests m_closed and not m_closing, because a motion under way must still be cut short here.
    if (m_closed) {
        return;
    }
    m_closing = true;
    if (m_window) {
        editor::previewmotion::cancel(m_window);
    }
    finishClose();
}

void ComparisonController::finishClose()
{
    if (m_closed) {
        return;
    }
    // Set before anything else happens, so a call that comes back in during the teardown or from a
    // listener of closed returns at once.
    m_closed = true;
    // The clipboard keeps its data (encoded off the main thread) once the images go.
    foundation::prepareLazyPNGInBackground();
    if (m_surface) {
        // The surface lets go of its images before the cache is purged and the heap trimmed;
        // otherwise their memory would still be in use then.
        m_surface->teardown();
    }
    if (m_window) {
        m_window->hide();
        m_window->onKey = nullptr;
        m_window->close();
    }
    editor::MotionImageCache::shared().purge();
    qCInfo(lcComparison) << kClosedLog;
    // Once: m_closed is set above.
    Q_EMIT closed();
    // Hands free heap pages back to the system, which pays off only after the images and the
    // cached copies are released.
    malloc_trim(0);
    foundation::scheduleMemoryRelief(1.5);
}

void ComparisonController::setReturnTarget(std::function<std::optional<QRectF>()> target)
{
    m_returnTarget = std::move(target);
}

void ComparisonController::keepWindowOnScreen()
{
    if (m_closing || !m_window) {
        return;
    }
    const platform::ScreenRef screen = foundation::screenForWindow(m_window->windowHandle());
    if (!screen) {
        return;
    }
    const OnScreenFrame fit = keepComparisonOnScreen(m_window->geometry(), toQt(screen->visibleFrame));
    // The minimum goes first: Qt holds a window to its minimum size, so on a smaller screen the
    // old one would stretch the new frame.
    if (fit.minimumSize.toSize() != m_window->minimumSize()) {
        m_window->setMinimumSize(fit.minimumSize.toSize());
    }
    const QRect next = fit.frame.toRect();
    // An unchanged frame skips the layout and the fit.
    if (next == m_window->geometry()) {
        return;
    }
    m_window->setGeometry(next);
    m_surface->layoutNow();
    // A window that has only moved keeps the zoom the user chose.
    if (fit.sizeChanged) {
        m_surface->fitPanes();
    }
}

} // namespace vq::comparison
