#pragma once

#include "foundation/DisplaySnapshot.h"

#include <QList>
#include <QObject>

namespace vq {

class PirkApp;

// The shell's reactions to the desktop: displays changing, workspaces switching, the session
// sleeping or locking and waking, and the end of the session (a quit).
class DesktopObserver final : public QObject {
    Q_OBJECT
public:
    explicit DesktopObserver(PirkApp& app) : m_app(app) {}

    // Notes the displays as they are and starts listening (launch).
    void observe();

    void handleDisplayChange();
    void handleSpaceChange();
    void handleSleepOrLock();
    void handleWake();
    const QList<DisplaySnapshot>& lastDisplaySignature() const { return m_lastDisplaySignature; }

private:
    PirkApp& m_app;
    QList<DisplaySnapshot> m_lastDisplaySignature;
};

} // namespace vq
