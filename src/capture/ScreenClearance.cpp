#include "capture/ScreenClearance.h"

#include "capture/CaptureLog.h"
#include "platform/Clock.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWindow>

namespace vq::capture {

namespace {

double now()
{
    return platform::service<platform::Clock>().uptime();
}

QString describe(const QWindow* window)
{
    return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(window->metaObject()->className()), window->title());
}

} // namespace

ScreenClearance::ScreenClearance(QObject* parent) : QObject(parent)
{
    // A window hidden just before a capture starts (the menu closed by its own row) may still be
    // on the screen: its hiding is noted here.
    QCoreApplication::instance()->installEventFilter(this);
}

ScreenClearance::~ScreenClearance() = default;

bool ScreenClearance::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Hide && watched->isWindowType()) {
        auto* window = static_cast<QWindow*>(watched);
        if (window->isTopLevel() && window->handle()) {
            m_hiddenAt.insert(window->winId(), now());
        }
    }
    return false;
}

bool ScreenClearance::clear(const std::function<void()>& hide, std::function<void()> proceed,
                            std::function<void()> refused)
{
    m_watch.reset();
    const double time = now();
    m_hiddenAt.removeIf([time](const auto& entry) { return time - entry.value() > kRecentlyHidden; });
    QList<QPointer<QWindow>> candidates;
    QList<quint64> ids;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (!window->handle()) {
            continue;
        }
        const quint64 id = window->winId();
        if (window->isVisible() || m_hiddenAt.contains(id)) {
            candidates.append(window);
            ids.append(id);
        }
    }
    // A window destroyed right after it was hidden (a closed popup menu) is gone from Qt's list,
    // but its frame may still be on the screen.
    for (auto it = m_hiddenAt.cbegin(); it != m_hiddenAt.cend(); ++it) {
        if (!ids.contains(it.key())) {
            candidates.append(QPointer<QWindow>());
            ids.append(it.key());
        }
    }
    std::unique_ptr<platform::WindowWithdrawal::Watch> watch =
        ids.isEmpty() ? nullptr : platform::service<platform::WindowWithdrawal>().watch(ids);
    if (hide) {
        hide();
    }
    if (!watch) {
        return false;
    }
    QList<quint64> hidden;
    for (int i = 0; i < candidates.size(); ++i) {
        if (!candidates[i] || !candidates[i]->isVisible()) {
            hidden.append(ids[i]);
        } else {
            qCInfo(lcCapture).noquote() << "stays on the screen for the picture:" << describe(candidates[i]);
        }
    }
    if (hidden.isEmpty()) {
        return false;
    }
    m_watch = std::move(watch);
    qCDebug(lcCapture) << "waiting for own windows to leave the screen";
    // The watch is this object's own and drops its callback when it goes.
    m_watch->whenWithdrawn(hidden, kBounds,
                           [this, candidates, ids, proceed = std::move(proceed),
                            refused = std::move(refused)](platform::WithdrawalOutcome outcome) {
                               // The watch is let go once this call has returned: it is still running it.
                               std::shared_ptr<platform::WindowWithdrawal::Watch> finished(m_watch.release());
                               QTimer::singleShot(0, QCoreApplication::instance(), [finished] {});
                               if (outcome.complete) {
                                   qCDebug(lcCapture) << "own windows off the screen after"
                                                      << qRound(outcome.waitedSeconds * 1000) << "ms";
                               } else if (outcome.framesLeft == 0) {
                                   // Every window is unmapped; a compositor that never drew one (or repainted it before
                                   // the wait began) shows no repaint of its area, and the screen is right as it is.
                                   qCInfo(lcCapture)
                                       << "own windows unmapped; no repaint seen of" << outcome.unpaintedFrames
                                       << "of their areas within" << qRound(outcome.waitedSeconds * 1000) << "ms";
                               } else {
                                   // Only a window manager stuck for the whole safety bound gets here. A picture now
                                   // would hold the program's own window: none is taken.
                                   QStringList left;
                                   for (quint64 id : std::as_const(outcome.windowsLeft)) {
                                       const qsizetype at = ids.indexOf(id);
                                       left.append(at >= 0 && candidates[at] ? describe(candidates[at])
                                                                             : QStringLiteral("window %1").arg(id));
                                   }
                                   qCWarning(lcCapture).noquote()
                                       << "own windows not off the screen after" << qRound(outcome.waitedSeconds * 1000)
                                       << "ms (" << outcome.framesLeft << "still mapped," << outcome.unpaintedFrames
                                       << "not repainted; left:" << left.join(QStringLiteral(", "))
                                       << "); no picture taken";
                                   if (refused) {
                                       refused();
                                   }
                                   return;
                               }
                               proceed();
                           });
    return true;
}

} // namespace vq::capture
