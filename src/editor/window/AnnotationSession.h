#pragma once

#include "editor/tools/InkPalette.h"
#include "editor/tools/StrokeScales.h"
#include "editor/tools/ToolId.h"
#include "editor/window/AnnotationSessionHost.h"

#include <QObject>

namespace vq::editor {

// The annotation tools of one window: the tool chosen and whether it is in use, the ink, the
// stroke widths, their menus and those of the notes' colour and size and the masks' style, and
// the shared colour panel while the session holds it. The editor window owns one, and so does
// the comparison window for its panes. Main thread.
class AnnotationSession : public QObject {
    Q_OBJECT
public:
    // The host outlives the session.
    explicit AnnotationSession(AnnotationSessionHost& host);
    ~AnnotationSession() override;

    // The tool chosen (kept while no tool is in use) and whether it is in use.
    ToolId tool() const { return m_tool; }
    bool annotating() const { return m_annotating; }
    void setTool(ToolId tool) { m_tool = tool; }
    void setAnnotating(bool annotating) { m_annotating = annotating; }
    // Chooses a tool and puts it in use.
    void choose(ToolId tool);

    const InkChoice& ink() const { return m_ink; }
    // A palette colour (custom off; the index is kept) or a colour from the panel (custom on).
    void setInk(const QColor& colour, qsizetype index, bool custom);
    void cycleInk();

    const StrokeScales& strokeScales() const { return m_strokeScales; }
    // With a badge naming the tool and the width.
    void setStrokeScale(ToolId tool, double scale);
    // The tool's next stroke width.
    void cycleStrokeScale(ToolId tool);

    // The menus, at the pointer.
    void showStrokeMenu(ToolId tool, bool keepTyping);
    void showInkMenu();
    void showNoteColorMenu();
    void showNoteSizeMenu();
    void showMaskStyleMenu(bool keepTyping);
    void showMaskColorMenu();

    // The shared colour panel: claimed for a target (its changes come here) or given up.
    ColorPanelTarget colorPanelTarget() const;
    void openColorPanel(ColorPanelTarget target, const QColor& colour);
    void releaseColorPanel();

private:
    void colorPanelChanged(const QColor& colour);
    std::function<void(foundation::MaskColor)> maskColorChoice();
    std::function<void()> maskPanelOpener();

    AnnotationSessionHost& m_host;
    ToolId m_tool = ToolId::arrow;
    bool m_annotating = false;
    InkChoice m_ink;
    StrokeScales m_strokeScales;
};

} // namespace vq::editor
