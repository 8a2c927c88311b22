/*
 * Keeps the masking mode's on/off state and applies a new style or colour to the masks last drawn.
 * A change of look first asks the host for an editable document, stores the choice, then redraws
 * from m_lastOperation and reports back through the toolbar and a badge. Strokes and history steps
 * reported by the window decide which operation that is. m_panelUndoPushed ties the changes of one
 * colour panel drag into a single undo entry.
 */
#include "editor/window/ManualMasking.h"

#include "editor/EditorDocument.h"
#include "editor/tools/MaskRestyle.h"
#include "editor/window/ManualMaskingHost.h"
#include "foundation/AppFeedback.h"
#include "foundation/Localized.h"

namespace vq::editor {

ManualMasking::ManualMasking(ManualMaskingHost& host) : m_host(host) {}

void ManualMasking::toggle()
{
    // Comes before the flip, so a host that reads active() here still sees the old state, while
    // maskingChanged below sees the new one.
    m_host.prepareMasking();
    m_active = !m_active;
    foundation::AppFeedback::shared().play(m_active ? foundation::FeedbackEvent::toggleOn
                                                    : foundation::FeedbackEvent::toggleOff);
    m_host.maskingBadge(m_active ? foundation::localized(QStringLiteral("在图上拖拽打码"))
                                 : foundation::localized(QStringLiteral("已退出打码")),
                        false);
    m_host.maskingChanged();
}

void ManualMasking::cancel()
{
    m_active = false;
    m_host.maskingChanged();
    m_host.maskingBadge(foundation::localized(QStringLiteral("已退出打码")), false);
}

void ManualMasking::setStyle(MaskStyle style)
{
    EditorDocument* document = m_host.maskDocument();
    if (!document || !m_host.masksEditable()) {
        return;
    }
    // Stored before the redraw, so the choice holds for new masks even when redrawing the old ones
    // fails.
    storeRedactionStyle(style);
    m_panelUndoPushed = false;
    if (style == MaskStyle::mosaic) {
        m_host.releaseMaskPanel();
    }
    // Each redraw is an undo step of its own.
    if (!redrawMasks(*document, m_lastOperation, style, document->maskColor(), true)) {
        m_host.maskingBadge(foundation::localized(QStringLiteral("样式切换失败，可撤销后重试")), true);
        return;
    }
    m_host.maskingChanged();
    foundation::AppFeedback::shared().play(foundation::FeedbackEvent::adjust);
    const QString look = style == MaskStyle::mosaic ? foundation::localized(QStringLiteral("像素马赛克"))
        : document->maskColor() == foundation::MaskColor{}
        ? foundation::localized(QStringLiteral("黑色遮盖"))
        : foundation::localized(QStringLiteral("{0}遮盖"), {document->maskColor().menuTitle()});
    m_host.maskingBadge(foundation::localized(QStringLiteral("已切换为")) + look, false);
}

void ManualMasking::setColor(const foundation::MaskColor& colour, bool showBadge, bool fromPanel)
{
    EditorDocument* document = m_host.maskDocument();
    if (!document || !m_host.masksEditable()) {
        return;
    }
    if (!fromPanel) {
        m_panelUndoPushed = false;
    }
    storeRedactionStyle(MaskStyle::black);
    document->setMaskColor(colour);
    m_host.showMaskColor(colour.color());
    // A drag through the colour panel is one undo step.
    const bool push = !fromPanel || !m_panelUndoPushed;
    bool redrew = false;
    const bool ok = redrawMasks(*document, m_lastOperation, MaskStyle::black, colour, push, &redrew);
    // Set only once a redraw has really happened. For three panel changes in a row that each
    // redraw, push is true, false, false; if the first had nothing to redraw, the second still
    // pushes.
    if (redrew && push && fromPanel) {
        m_panelUndoPushed = true;
    }
    if (!ok) {
        m_host.maskingBadge(foundation::localized(QStringLiteral("样式切换失败，可撤销后重试")), true);
        return;
    }
    m_host.maskingChanged();
    if (!fromPanel) {
        foundation::AppFeedback::shared().play(foundation::FeedbackEvent::adjust);
    }
    if (showBadge) {
        m_host.maskingBadge(foundation::localized(QStringLiteral("遮盖颜色：{0}"), {colour.menuTitle()}), false);
    }
}

void ManualMasking::nextSolidColor()
{
    const EditorDocument* document = m_host.maskDocument();
    if (!document) {
        return;
    }
    const auto& presets = foundation::maskColorPresets();
    // A colour outside the presets leaves next at 0, the first preset. The modulo wraps the end:
    // with five presets, index 4 leads to 0.
    qsizetype next = 0;
    for (qsizetype i = 0; i < presets.size(); ++i) {
        if (presets[i].color == document->maskColor()) {
            next = (i + 1) % presets.size();
            break;
        }
    }
    setColor(presets[next].color, true, false);
}

void ManualMasking::strokeCommitted(const std::optional<MaskOperation>& operation)
{
    // The stroke separates the panel changes around it, so the next one gets its own undo entry.
    // An empty operation leaves no last mask to redraw.
    m_panelUndoPushed = false;
    m_lastOperation = operation;
}

void ManualMasking::historyStepped()
{
    m_lastOperation.reset();
    m_panelUndoPushed = false;
}

} // namespace vq::editor
