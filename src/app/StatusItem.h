#pragma once

#include "app/StatusItemIcon.h"

#include <QObject>
#include <QRectF>
#include <QString>

#include <memory>
#include <optional>

class QSystemTrayIcon;

namespace vq::app {

// The program's tray icon: the status logo (tinted for the panel), the update badge drawn into
// it, the tooltip, and its clicks. Left and right clicks toggle the menu; a double click is the
// second click of two.
class StatusItem : public QObject {
    Q_OBJECT
public:
    explicit StatusItem(QObject* parent = nullptr);
    ~StatusItem() override;

    void show();
    bool isVisible() const;
    void setBadge(bool badge);
    bool hasBadge() const { return m_badge; }
    void setRecordingMark(StatusRecordingMark mark);
    StatusRecordingMark recordingMark() const { return m_recording; }
    void setToolTip(const QString& text);
    QString toolTip() const;
    void setAccessibleName(const QString& name) { m_accessibleName = name; }
    QString accessibleName() const { return m_accessibleName; }
    // The icon's rectangle in the global y-up space; none when the tray does not tell.
    std::optional<QRectF> iconRect() const;

Q_SIGNALS:
    void clicked();
    void doubleClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateIcon();

    std::unique_ptr<QSystemTrayIcon> m_tray;
    bool m_badge = false;
    StatusRecordingMark m_recording = StatusRecordingMark::none;
    QString m_accessibleName;
};

} // namespace vq::app
