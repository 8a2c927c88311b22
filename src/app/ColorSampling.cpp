#include "app/ColorSampling.h"

#include "app/AppLog.h"
#include "app/ShellPeers.h"
#include "foundation/AppFeedback.h"
#include "platform/Clipboard.h"
#include "platform/Services.h"

namespace vq::app {

void ColorSampling::cycleFormat()
{
    if (!m_last) {
        return;
    }
    using F = island::ColorCopyFormat;
    const F next = m_last->format == F::hex ? F::rgb : m_last->format == F::rgb ? F::hsl : F::hex;
    // The format stays advanced even when the copy fails.
    m_last->format = next;
    const QString text = island::colorText(m_last->color, next);
    // write() replaces the contents itself; clearing first would lose them when it is refused.
    if (!platform::service<platform::Clipboard>().write(QStringLiteral("text/plain"), text.toUtf8())) {
        qCWarning(lcApp) << "colour not copied: the clipboard refused";
        foundation::AppFeedback::shared().play(foundation::FeedbackEvent::failure);
        return;
    }
    qCInfo(lcApp) << "colour copied as" << text;
    foundation::lightHapticTick();
    if (IslandPort* island = m_peers.island()) {
        island->showCopiedColorToast(m_last->color, next, m_last->screen);
    }
}

} // namespace vq::app
