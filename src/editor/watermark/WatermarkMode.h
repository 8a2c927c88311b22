#pragma once

#include "annotations/WatermarkTypes.h"
#include "platform/ClockTask.h"
#include "skin/menu/PirkMenuRow.h"

#include <QPointF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <map>
#include <optional>

namespace vq::annotations {
class WatermarkOverlay;
} // namespace vq::annotations

namespace vq::editor {

// The label of a corner margin: "12.5%", or a preset's name before it ("标准 · 4.0%").
QString watermarkMarginLabel(double ratio);
// The size shown on the watermark buttons: "100%" for a scale of 1; below 0.4 "40%", above 10
// "1000%".
QString watermarkSizePercent(double scale);
// Stores the colour as "#RRGGBB" under "wmColor".
void saveWatermarkColor(const annotations::WatermarkColor& colour);

// What the watermark mode needs of its editor window.
class WatermarkModeHost {
public:
    virtual ~WatermarkModeHost() = default;
    virtual QSizeF sourceSize() const = 0;
    virtual void refreshToolbar() = 0;
    virtual void showBadge(const QString& text, bool failure) = 0;
    virtual void hideBadge() = 0;
    virtual void layoutSurface() = 0;
    virtual void focusCanvas() = 0;
    virtual void detachColorPanel() = 0;
    virtual void dismissPopup() = 0;
    virtual void updateHoverTracking() = 0;
    // Renders the edit state with this watermark as one undo step, shows and copies it. Returns
    // false when it did not render (nothing changed); copied tells whether the copy worked.
    virtual bool commit(const std::optional<annotations::WatermarkMark>& mark, bool* copied) = 0;
    virtual void presentMenu(skin::PirkMenuRows rows) = 0;
    // The desktop's file dialog for a PNG, JPEG or TIFF logo; none when cancelled.
    virtual std::optional<QString> chooseLogoFile() = 0;
    // The text prompt; none when cancelled.
    virtual std::optional<std::pair<QString, double>> promptText(const QString& text, double scale) = 0;
    // A slider button's value and title (the size and margin sliders while dragged).
    virtual void setSlider(const QString& identifier, double value, const QString& title) = 0;
    // The shared colour panel for the text colour.
    virtual void openColorPanel(const QColor& colour) = 0;
};

// The editor's watermark mode: a draft of the mark placed by clicking a guide, tiled by a free
// drag, its corner margin dragged; size, colour, text and logo from the toolbar. Nothing reaches
// the image until apply, which makes one undo step. Points are image pixels. Main thread.
class WatermarkMode {
public:
    // The host outlives the mode.
    WatermarkMode(annotations::WatermarkOverlay* overlay, WatermarkModeHost& host);
    ~WatermarkMode();
    WatermarkMode(const WatermarkMode&) = delete;
    WatermarkMode& operator=(const WatermarkMode&) = delete;

    // How long a slider rests before its value is written to the preferences.
    static constexpr double kSettingsRest = 0.4;
    // Writes what slider drags left pending (also done when the mode ends and when it goes).
    void flushSettings();

    bool active() const { return m_draft.has_value(); }
    const std::optional<annotations::WatermarkDraft>& draft() const { return m_draft; }
    annotations::WatermarkOverlay* overlay() const { return m_overlay; }

    // Starts the mode from the applied watermark (if any).
    void begin(const std::optional<annotations::WatermarkMark>& existing);
    // A toolbar identifier while the mode is on. Returns true when it was handled here; false
    // when the editor goes on with it (the draft was applied first).
    bool performToolbarAction(const QString& identifier);
    // A canvas gesture: 1 press, 6 drag, 2 release.
    void handlePointer(int kind, QPointF point);
    void setPosition(annotations::WatermarkPosition position);
    void toggleCleanPreview();
    void setScale(bool forceText, bool showBadge, bool live, double scale);
    void setMargin(bool showBadge, bool live, double ratio);
    void setColor(const annotations::WatermarkColor& colour, bool showBadge);
    void setContent(const annotations::WatermarkContent& content);
    void chooseLogo();
    void loadLogo(const QString& path);
    void editText();
    // True when the mode is finished (applied, nothing to apply, or not on); false when the
    // render failed and the mode stays.
    bool apply();
    void cancel();
    void clearMark();
    // Copies the draft (else the applied mark's values, else the settings) into the overlay.
    void syncOverlay(const std::optional<annotations::WatermarkMark>& applied);
    // Whether the overlay draws the applied mark (the canvas then shows the image without it).
    void setAppliedMarkShown(bool shown) { m_appliedMarkShown = shown; }
    // The draft's content scale, else the stored one.
    double contentScale() const;

    skin::PirkMenuRows logoMenuRows();
    skin::PirkMenuRows textMenuRows();
    skin::PirkMenuRows colorMenuRows();
    skin::PirkMenuRows marginMenuRows();

    // At debug level: where each guide lies in the window.
    void logGuides() const;

private:
    enum class WriteKind { now, scale, margin };
    void writeLater(std::function<void()> write, WriteKind kind);
    void resetOverlayFlags();
    void replaceContent(const annotations::WatermarkContent& content);
    double overlayDistance(QPointF a, QPointF b) const;

    annotations::WatermarkOverlay* m_overlay;
    WatermarkModeHost& m_host;
    std::optional<annotations::WatermarkDraft> m_draft;
    bool m_appliedMarkShown = false;
    std::map<WriteKind, std::function<void()>> m_pendingWrites;
    platform::ClockTask m_settingsWrite;
};

} // namespace vq::editor
