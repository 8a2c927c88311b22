#pragma once

#include <QList>
#include <QObject>
#include <QRect>
#include <QString>

#include <memory>

namespace vq::platform {

class XcbConnection;

// The X server's RandR 1.5 monitors, read on a connection of our own. Qt's own screens can
// keep a stale geometry when a monitor is removed and set again before Qt looks (the server
// only sends the root window's ConfigureNotify for monitor changes, and Qt folds consecutive
// ones together and then finds the monitor by name without publishing its new geometry); these
// are read from the server at every change, so the screen service never misses one.
class RandrMonitors final : public QObject {
    Q_OBJECT
public:
    struct Monitor {
        QString name;
        QRect geometry; // Qt's top-left global coordinates
        bool primary = false;

        bool operator==(const Monitor&) const = default;
    };

    RandrMonitors();
    ~RandrMonitors() override;

    // False without an X server or RandR 1.5: then nothing is reported.
    bool available() const { return m_connection != nullptr; }
    // The monitors as last read, in the server's order.
    const QList<Monitor>& monitors() const { return m_monitors; }

Q_SIGNALS:
    void changed();

private:
    void readEvents();
    // Reads what xcb has queued; true when any event came.
    bool drainEvents();
    QList<Monitor> query() const;

    std::unique_ptr<XcbConnection> m_connection; // set only while RandR 1.5 answers on it
    QList<Monitor> m_monitors;
};

} // namespace vq::platform
