#pragma once

#include "recording/ui/RecordingBarLayout.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace vq::recording {

class RegionRecorder;

// The control bar of a session, for a session shown without the island: the status, summary
// and destination lines, the three switch pills while set up, and the pause, start/stop and
// cancel buttons, drawn from the session's chrome in a dark or light look. Clicks go to the
// session. Main thread.
class RecordingBar : public QWidget {
    Q_OBJECT
public:
    explicit RecordingBar(RegionRecorder& session, QWidget* parent = nullptr);

    void setDark(bool dark);
    bool dark() const { return m_dark; }
    double fittingWidth() const;
    RecordingBarLayout currentLayout() const;
    // The identifier and tooltip of the control at a point of the bar; empty where there is none.
    QString identifierAt(QPointF point) const;
    QString toolTipAt(QPointF point) const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    enum class Part { none, systemAudio, microphone, cursor, pause, action, cancel };
    Part partAt(QPointF point) const;
    RecordingBarMeasures measures() const;
    void drawButton(QPainter& painter, const QRectF& rect, const QString& title, const QString& shortcut, bool primary,
                    bool recordingLook, bool enabled, Part part) const;
    void drawPill(QPainter& painter, const QRectF& rect, const QString& label, bool on, Part part) const;
    void activate(Part part);

    QPointer<RegionRecorder> m_session;
    bool m_dark = true;
    Part m_hot = Part::none;
    Part m_pressed = Part::none;
};

} // namespace vq::recording
