#pragma once

#include <QObject>

#include <memory>

namespace vq::skin {
class FloatingWindow;
} // namespace vq::skin

namespace vq::recording {

class RecordingBar;
class RegionRecorder;

// The floating window that holds a session's bar ("Vorquell · 选区录屏"), under the recorded area's
// display. It exists for every session; in island mode the island carries the same controls and
// the panel stays hidden. Main thread.
class RecordingPanel : public QObject {
    Q_OBJECT
public:
    explicit RecordingPanel(RegionRecorder& session, QObject* parent = nullptr);
    ~RecordingPanel() override;

    // Island mode hides it; otherwise it shows, placed and sized for its bar.
    void present(bool islandMode);
    bool isVisible() const;
    skin::FloatingWindow& window() const { return *m_window; }
    RecordingBar& bar() const { return *m_bar; }

private:
    void place();

    RegionRecorder& m_session;
    std::unique_ptr<skin::FloatingWindow> m_window;
    RecordingBar* m_bar = nullptr; // owned by the window
};

} // namespace vq::recording
