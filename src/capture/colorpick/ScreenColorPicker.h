#pragma once

#include "capture/CapturedScreen.h"
#include "inspection/PixelSampler.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUuid>

#include <functional>
#include <optional>

namespace vq::capture {

class CaptureController;
class ScreenColorView;

// The screen colour picker: a still of every display, a picker window over each, the loupe
// beside the pointer; a click copies the colour under it as HEX text, Esc or a right click
// cancels and leaves the clipboard alone. Every step carries the pick's identifier and drops its
// result when a newer pick or an end replaced it. The windows hold the keyboard and pointer grab
// while they are up, so the clicks and keys reach no other program. Main thread.
class ScreenColorPicker : public QObject {
    Q_OBJECT
public:
    explicit ScreenColorPicker(CaptureController& controller, QObject* parent = nullptr);
    ~ScreenColorPicker() override;

    bool isPicking() const { return m_picking; }
    // Nothing while a pick or a capture runs.
    void begin();
    // Ends a running pick without a colour; false when none ran.
    bool cancel();

    QList<ScreenColorView*> views() const;

Q_SIGNALS:
    // A colour was copied (HEX) from that screen.
    void picked(const vq::inspection::SampleColor& colour, const vq::platform::ScreenRef& screen);
    // The stills could not be taken or prepared: the message to show.
    void failed(const QString& message);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Frozen;
    void freeze(const QUuid& operation);
    void show(const QList<CapturedScreen>& entries,
              const QList<std::shared_ptr<const inspection::PixelSampler>>& samplers);
    void finish(std::optional<inspection::SampleColor> colour);
    // The stills were not taken: the pick ends and failed says why.
    void fail(const std::exception_ptr& error);
    void end();
    void grabInput(int attempt);
    int viewAt(QPointF global) const;
    void pointerAt(QPointF global);

    CaptureController& m_controller;
    bool m_picking = false;
    QUuid m_operation;
    struct Window {
        QPointer<ScreenColorView> view;
        QRect geometry;
        platform::ScreenRef screen;
    };
    QList<Window> m_windows;
    bool m_grabbed = false;
};

} // namespace vq::capture
