/*
 * Declares the adapter through which the watermark mode reaches the editor window: nested in
 * Editor, so it may use that class's private members, it overrides the calls of WatermarkModeHost
 * and has a reference to the editor as its only state.
 */
#pragma once

#include "editor/window/Editor.h"
#include "editor/watermark/WatermarkMode.h"

namespace vq::editor {

// What the watermark mode asks of the window.
class Editor::WatermarkHost final : public WatermarkModeHost {
public:
    explicit WatermarkHost(Editor& editor);

    QSizeF sourceSize() const override;
    void refreshToolbar() override;
    void showBadge(const QString& text, bool failure) override;
    void hideBadge() override;
    void layoutSurface() override;
    void focusCanvas() override;
    void detachColorPanel() override;
    void dismissPopup() override;
    void updateHoverTracking() override;
    bool commit(const std::optional<annotations::WatermarkMark>& mark, bool* copied) override;
    void presentMenu(skin::PirkMenuRows rows) override;
    std::optional<QString> chooseLogoFile() override;
    std::optional<std::pair<QString, double>> promptText(const QString& text, double scale) override;
    void setSlider(const QString& identifier, double value, const QString& title) override;
    void openColorPanel(const QColor& colour) override;

private:
    // Not owned: the editor has to outlive this host.
    Editor& m_editor;
};

} // namespace vq::editor
