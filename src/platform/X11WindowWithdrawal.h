#pragma once

#include "platform/WindowWithdrawal.h"

#include <QObject>

#include <memory>

namespace vq::platform {

class XcbConnection;

// Waits on a connection of its own: the top-level frames holding the windows (the window manager's
// or the override-redirect window itself) are followed through the root's substructure events, and
// repaints through a Damage object on the root (the server's background painting, the programs
// beneath redrawing, or the compositor's next frame all damage the root). A frame is repainted once
// the damage after its unmap covers what of it was not hidden by other windows above it; under a
// compositor, twice, the second time in answer to an Expose of the area sent after the first, as
// the first may come from a frame the compositor composed before it heard of the unmap.
class X11WindowWithdrawal final : public QObject, public WindowWithdrawal {
    Q_OBJECT
public:
    X11WindowWithdrawal();
    ~X11WindowWithdrawal() override;

    std::unique_ptr<Watch> watch(const QList<quint64>& windows) override;

private:
    class X11Watch;
    void readEvents();
    void dispatch(const void* event);
    void watchEnded(X11Watch* watch);

    std::unique_ptr<XcbConnection> m_x;
    bool m_damage = false;
    uint8_t m_damageNotify = 0;
    QList<X11Watch*> m_watches;
    // The compositor repainted an area when asked to, the last time it was asked: it answers.
    bool m_compositorAnswers = false;
};

} // namespace vq::platform
