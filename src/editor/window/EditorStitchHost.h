/*
 * Lets the stitch mode drive an editor window through the StitchModeHost interface. Being nested
 * in Editor, the class can reach the editor's private members, and it keeps no state of its own
 * beyond a reference to that editor.
 */
#pragma once

#include "editor/window/Editor.h"
#include "editor/stitch/StitchMode.h"

namespace vq::editor {

// What the stitch mode asks of the window.
class Editor::StitchHost final : public StitchModeHost {
public:
    explicit StitchHost(Editor& editor);

    void showTransient(const QImage& image) override;
    void rebase(const QImage& image, bool keepZoom) override;
    void copy(const QImage& image) override;
    void showBadge(const QString& text, bool failure) override;
    void refreshToolbar() override;
    void setSlider(const QString& identifier, double value, const QString& title) override;
    void setSwatch(const QColor& colour, const QString& title) override;
    void presentMenu(skin::PirkMenuRows rows) override;
    void dismissPopup() override;
    void restoreFocus() override;
    void openColorPanel(const QColor& colour) override;
    void releaseColorPanel() override;
    void setCursor(std::optional<Qt::CursorShape> cursor) override;
    void dismiss() override;

private:
    // Not owned: the editor must outlive this host.
    Editor& m_editor;
};

} // namespace vq::editor
