/*
 * Gives the shell a concrete IslandPort, so flows such as the recording controls can change the
 * island without knowing its controller. Traffic runs both ways: shell flows call the overridden
 * port methods, while what the user does on the island goes back to the collaborators passed to
 * the constructor. The controller and its actions are owned here and live exactly as long as this
 * object. Optional arguments carry both directions of a state: a value shows it, nullopt takes it
 * away.
 */
#pragma once

#include "app/ShellPorts.h"

#include <functional>
#include <memory>

namespace vq::island {
class IslandController;
} // namespace vq::island

namespace vq::app {

class CaptureEntry;
class ColorSampling;
class EditorWiring;
class IslandActions;
class RecordingControls;
class ScrollingControls;

// The shell's island: the island controller behind IslandPort, with every control of the
// island routed to the collaborator that runs it, with that collaborator as its context.
class IslandWiring final : public IslandPort {
public:
    // The collaborators come as references and have to outlive this object. The shelf comes as a
    // function because it may be missing: PirkApp passes one that reads its peers at the moment of
    // the call, so a null result has to be expected each time.
    IslandWiring(CaptureEntry& captures, RecordingControls& recording, ScrollingControls& scrolling,
                 ColorSampling& colors, EditorWiring& editors, std::function<ShelfPort*()> shelf);
    // Defined out of line because IslandController and IslandActions are only declared here, and
    // unique_ptr needs the complete types to delete them.
    ~IslandWiring() override;

    // Dereferences without a check, so neither this nor actions() may be called before the
    // constructor has filled the pointers.
    island::IslandController& controller() { return *m_controller; }
    IslandActions& actions() { return *m_actions; }

    void showToast(const QString& text, const QString& symbol, const platform::ScreenRef& screen) override;
    void showShelfPauseToast(bool silenced, const QString& text, const platform::ScreenRef& screen) override;
    void showCapturedActions(const QUuid& id, const QImage& thumbnail, const QString& title,
                             const platform::ScreenRef& screen) override;
    void setBeckon(bool active, const platform::ScreenRef& screen = nullptr) override;
    void setDark(bool dark) override;
    void showCopiedColorToast(const island::SampleColor& color, island::ColorCopyFormat format,
                              const platform::ScreenRef& screen) override;
    void showInspectorColor(const island::SampleColor& color, const platform::ScreenRef& screen) override;
    void showInspectorMeasurement(std::optional<island::IslandInspectorCopyTarget> copied,
                                  const platform::ScreenRef& screen, double width, double height, double distance,
                                  double scale) override;
    void clearEmptyShelf(bool animated) override;
    void setShelfExpanded(bool expanded) override;
    bool coversTopReveal(const QPointF& location) const override;
    void setHiddenForCapture(bool hidden) override;
    void setHiddenForRecording(bool hidden) override;
    // RecordingControls clears the set-up with nullopt and a null screen, so the screen matters
    // only when a state is given.
    void setRecordingSetup(const std::optional<island::RecordingSetupState>& state, const platform::ScreenRef& screen,
                           bool animated) override;
    void setRecording(const std::optional<island::RecordingState>& state, const platform::ScreenRef& screen,
                      bool animated) override;
    void setScrolling(int frames, int height, const QImage& image, bool paused, island::ScrollAutoSpeed speed,
                      const platform::ScreenRef& screen) override;
    void clearScrolling() override;
    std::optional<QRectF> visibleFrame() const override;

    // TimedCaptureIsland.
    void setTimedSetup(const std::optional<capture::TimedSetupInfo>& setup, bool animated) override;
    void setCountdown(const std::optional<capture::TimedCountdownInfo>& countdown, bool animated) override;
    bool hasTimedSetup() const override;
    bool hasCountdown() const override;
    void dismissCapturedActions() override;

private:
    void wire(CaptureEntry& entry, RecordingControls& recorder, ScrollingControls& scroller, ColorSampling& sampling);

    // Declared before m_actions and therefore destroyed after it.
    std::unique_ptr<island::IslandController> m_controller;
    std::unique_ptr<IslandActions> m_actions;
};

} // namespace vq::app
