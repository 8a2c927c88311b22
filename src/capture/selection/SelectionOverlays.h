#pragma once

#include "capture/CapturedScreen.h"
#include "capture/selection/SelectionModel.h"
#include "foundation/CaptureMode.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QInputEvent;
class QKeyEvent;
class QMouseEvent;

namespace vq::capture {

class SelectionView;

// One borderless overlay window per display over its frozen picture, above every other window
// (override-redirect), holding the keyboard and pointer grab while it is up. Pointer events go to
// the overlay under the pointer (a drag stays with the overlay it began on), keys to the key
// overlay, the one last entered. Window mode switches on every display together. The windows are
// kept hidden between captures and shown again for the next one on the same screens.
class SelectionOverlays : public QObject {
    Q_OBJECT
public:
    explicit SelectionOverlays(QObject* parent = nullptr);
    ~SelectionOverlays() override;

    // Creates a hidden window for every display that has none yet (and lets go of those of
    // displays that are gone), and loads the fonts the overlay draws with, so that the first
    // capture after launch shows as quickly as the others. The windows get their pixel buffers
    // only when first shown.
    void prepareWindows();
    // The same once the event loop is idle, now and after every change of the displays.
    void prepareWhenIdle();
    // Lets go of the spare windows and their pixel buffers; the next capture makes its windows.
    void releaseSpares();

    // Opens the overlays; false when there is nothing to show. When an entry's windows follow
    // (windowsFollow), input that acts on them (a window picked, an edge snapped to) waits,
    // with all that comes after it, in order, until setWindows brings them, however late; the
    // rest is handled at once, and Esc or a right click always cancels at once.
    bool present(const QList<CapturedScreen>& entries, foundation::CaptureMode mode);
    // The window candidates of each entry given to present, in its order.
    void setWindows(const QList<QList<TargetWindow>>& windows);
    // Resets and closes every overlay; false when none was open.
    bool close();
    bool isOpen() const { return !m_overlays.isEmpty(); }
    // Raises the open overlays above the program's other windows and gives the key one the
    // keyboard again; false when none is open.
    bool bringForward();

    int keyOverlay() const { return m_key; }
    QList<SelectionView*> views() const;

    static QString titleFor(foundation::CaptureMode mode);

Q_SIGNALS:
    // Results, with the index of the entry whose overlay reported. A region of nothing: cancelled.
    void selected(int entry, std::optional<QRectF> rect);
    void windowSelected(int entry, const TargetWindow& window, bool withShadow);
    void measurementFinished(int entry, double width, double height, double distance, double scale);
    // Once per opening: the key overlay's first frame is on its way to the screen (or none came
    // within a tenth of a second).
    void shown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Overlay {
        QPointer<SelectionView> view;
        QRect geometry; // global, in Qt's device-independent pixels
        int entry = -1; // its index in the entries presented
    };
    // Input that came before the windows, with the pointer as the window saw it.
    struct HeldInput {
        std::unique_ptr<QInputEvent> event;
        std::optional<QPointF> windowPointer;
    };

    int overlayAt(QPointF global) const;
    QPointF localPoint(int index, QPointF global) const;
    std::optional<QPointF> pointerIn(int index) const;
    void routeMouse(QMouseEvent* event);
    void routeKey(QKeyEvent* event);
    // Holds the event while the windows are awaited (true), else lets it through.
    bool holdInput(QInputEvent* event);
    static bool cancels(const QInputEvent* event);
    // Whether the event would act on the windows listed, in the state the overlays are in now.
    bool readsWindows(const QInputEvent* event) const;
    void reportShown();
    // Sends each overlay's first frame to its window (shown by now), the key overlay's first.
    void presentFirstFrames();
    void releaseHeldInput();
    // Where Ctrl+C in the screen ruler goes, from the overlay with the keyboard (null: not measuring).
    SelectionModel* measurementToCopy(int key) const;
    void makeKey(int index);
    void grabInput(int attempt);
    void toggledWindowMode(int from, bool on);
    void firstFramePainted(const SelectionView* view);

    // A spare window that covered this screen, else nothing.
    SelectionView* takeWindow(const QRect& geometry, QScreen* screen);
    // A new window, its input and first frame heard for as long as it is kept.
    SelectionView* createWindow(std::unique_ptr<SelectionModel> model, const QRect& geometry, QScreen* screen);

    QList<Overlay> m_overlays;
    // Closed overlay windows, kept hidden so that the next capture need not create them again.
    QList<QPointer<SelectionView>> m_spare;
    int m_key = -1;
    int m_hover = -1;
    int m_dragOwner = -1;
    quint64 m_generation = 0;
    // Where the pointer was in the last mouse event an overlay's window saw, in fractions of a point.
    std::optional<QPointF> m_windowPointer;
    bool m_grabbed = false;
    bool m_shown = false;
    bool m_preparePending = false;
    bool m_windowsPending = false;
    std::vector<HeldInput> m_held;
};

} // namespace vq::capture
