/*
 * Holds a window's annotation tool, ink and stroke widths, and turns choices from menus and the
 * shared colour panel into calls on the host. The show methods build menu rows with callbacks and
 * hand them to the host to present. A callback stores the choice here or in the host and then
 * gives the keyboard back. Callbacks receive the session through foundation::weakly instead of
 * capturing this. Panel colours arrive in colorPanelChanged, which picks the receiver by the
 * target this session claimed.
 */
#include "editor/window/AnnotationSession.h"

#include "editor/EditorDocument.h"
#include "editor/tools/StrokeWidths.h"
#include "editor/tools/ToolRegistry.h"
#include "editor/window/EditorMenus.h"
#include "foundation/AppFeedback.h"
#include "foundation/Localized.h"
#include "foundation/Weakly.h"

namespace vq::editor {

AnnotationSession::AnnotationSession(AnnotationSessionHost& host) : m_host(host) {}

AnnotationSession::~AnnotationSession()
{
    // Does nothing when another owner holds the panel, so closing one window leaves a panel
    // claimed by another open.
    ColorPanel::shared().release(this);
}

// Changes the state only; the host is not told.
void AnnotationSession::choose(ToolId tool)
{
    m_tool = tool;
    m_annotating = true;
}

// The play count is taken before the host is told, so the adjust sound is played only if nothing
// on the way has already asked for one. Panel colours (custom on) get no sound from here, since
// they can arrive in quick succession while the user drags.
void AnnotationSession::setInk(const QColor& colour, qsizetype index, bool custom)
{
    const quint64 before = foundation::AppFeedback::shared().playRequestCount();
    m_ink.choose(colour, index, custom);
    m_host.inkChanged(m_ink.current());
    m_host.annotationChanged();
    if (!custom && foundation::AppFeedback::shared().playRequestCount() == before) {
        foundation::AppFeedback::shared().play(foundation::FeedbackEvent::adjust);
    }
}

// Unlike setInk, this neither tells the host nor plays a sound.
void AnnotationSession::cycleInk()
{
    m_ink.cycle();
}

void AnnotationSession::setStrokeScale(ToolId tool, double scale)
{
    // Stored before the host is told, so a toolbar that reads strokeScales during the refresh gets
    // the new width.
    m_strokeScales.set(tool, scale);
    m_host.annotationChanged();
    foundation::AppFeedback::shared().play(foundation::FeedbackEvent::adjust);
    m_host.annotationBadge(
        foundation::localized(QStringLiteral("{0}粗细：{1}"),
                              {foundation::localized(toolDescriptor(tool).nameKey), strokeWidthLabel(scale)}));
}

// Goes through setStrokeScale, so stepping gives the same refresh, sound and badge as a choice
// from the menu.
void AnnotationSession::cycleStrokeScale(ToolId tool)
{
    setStrokeScale(tool, nextStrokeWidth(m_strokeScales.forTool(tool)));
}

// The tool is captured by value: the choice goes to the tool the menu was opened for, even if
// another has been chosen since.
void AnnotationSession::showStrokeMenu(ToolId tool, bool keepTyping)
{
    m_host.presentAnnotationMenu(strokeMenuRows(tool, m_strokeScales.forTool(tool),
                                                foundation::weakly(*this,
                                                                   [tool](AnnotationSession& session, double scale) {
                                                                       session.setStrokeScale(tool, scale);
                                                                       session.m_host.refocusAfterChoice(true);
                                                                   })),
                                 keepTyping);
}

void AnnotationSession::showInkMenu()
{
    m_host.presentAnnotationMenu(
        inkColorMenuRows(m_ink.index, m_ink.custom.has_value(),
                         foundation::weakly(*this,
                                            [](AnnotationSession& session, qsizetype index) {
                                                // The row hands over only an index; the colour and
                                                // the name for the badge are looked up in the
                                                // palette when it is chosen.
                                                const InkEntry entry = inkPalette().value(index);
                                                session.setInk(entry.colour, index, false);
                                                session.m_host.annotationBadge(foundation::localized(
                                                    QStringLiteral("标注颜色：{0}"), {entry.name}));
                                                session.m_host.refocusAfterChoice(false);
                                            }),
                         foundation::weakly(*this,
                                            [](AnnotationSession& session) {
                                                // Asked when the row is chosen and not when the menu
                                                // is built, because the answer can change while the
                                                // menu is open.
                                                if (session.m_host.annotationEditable()) {
                                                    session.openColorPanel(ColorPanelTarget::ink,
                                                                           session.m_ink.current());
                                                }
                                            })),
        true);
}

void AnnotationSession::showNoteColorMenu()
{
    // Read once: the same colour goes to the menu rows and is where the panel starts if it is
    // opened from here.
    const QColor current = m_host.noteTextColor();
    m_host.presentAnnotationMenu(
        noteColorMenuRows(current,
                          foundation::weakly(*this,
                                             [](AnnotationSession& session, const QColor& colour) {
                                                 // False marks a choice from the menu;
                                                 // colorPanelChanged passes true for the same
                                                 // setting.
                                                 session.m_host.setNoteTextColor(colour, false);
                                                 session.m_host.annotationChanged();
                                                 session.m_host.refocusAfterChoice(false);
                                             }),
                          foundation::weakly(*this,
                                             [current](AnnotationSession& session) {
                                                 if (session.m_host.annotationEditable()) {
                                                     session.openColorPanel(ColorPanelTarget::noteText, current);
                                                 }
                                             })),
        true);
}

// The rows are built from the image's size as well as the current scale, so both are read afresh
// each time the menu opens.
void AnnotationSession::showNoteSizeMenu()
{
    m_host.presentAnnotationMenu(noteSizeMenuRows(m_host.noteImageSize(), m_host.noteFontScale(),
                                                  foundation::weakly(*this,
                                                                     [](AnnotationSession& session, double scale) {
                                                                         session.m_host.setNoteFontScale(scale);
                                                                         session.m_host.annotationChanged();
                                                                         session.m_host.refocusAfterChoice(false);
                                                                     })),
                                 true);
}

// Shared by the style menu and the colour menu, so a mask colour picked in either shows a badge
// and puts the keyboard back on the canvas.
std::function<void(foundation::MaskColor)> AnnotationSession::maskColorChoice()
{
    return foundation::weakly(*this, [](AnnotationSession& session, foundation::MaskColor colour) {
        session.m_host.chooseMaskColor(colour, true, false);
        session.m_host.refocusAfterChoice(true);
    });
}

// The mask colour is read when the row is chosen, so the panel starts from the current one and not
// from the one the menu was built with.
std::function<void()> AnnotationSession::maskPanelOpener()
{
    return foundation::weakly(*this, [](AnnotationSession& session) {
        if (session.m_host.annotationEditable()) {
            session.openColorPanel(ColorPanelTarget::mask, session.m_host.maskColor().color());
        }
    });
}

void AnnotationSession::showMaskStyleMenu(bool keepTyping)
{
    m_host.presentAnnotationMenu(maskStyleMenuRows(m_host.maskColor(), redactionStyleIsMosaic(), maskColorChoice(),
                                                   foundation::weakly(*this,
                                                                      [](AnnotationSession& session) {
                                                                          session.m_host.chooseMosaicMasks();
                                                                          session.m_host.refocusAfterChoice(true);
                                                                      }),
                                                   maskPanelOpener()),
                                 keepTyping);
}

void AnnotationSession::showMaskColorMenu()
{
    m_host.presentAnnotationMenu(
        maskColorMenuRows(m_host.maskColor(), redactionStyleIsMosaic(), maskColorChoice(), maskPanelOpener()), true);
}

// The panel is shared, so its target counts only while this session owns it. Otherwise a target
// claimed by another window would be taken for this one's.
ColorPanelTarget AnnotationSession::colorPanelTarget() const
{
    ColorPanel& panel = ColorPanel::shared();
    return panel.owner() == this ? panel.target() : ColorPanelTarget::none;
}

// The mask reset comes before the claim, so changes from this opening are not joined to the undo
// step of an earlier drag. Claiming sends no colour back, so opening the panel alone changes
// nothing. Calling this while already the owner just switches the target.
void AnnotationSession::openColorPanel(ColorPanelTarget target, const QColor& colour)
{
    if (target == ColorPanelTarget::mask) {
        m_host.maskPanelReset();
    }
    ColorPanel::shared().claim(this, target, colour,
                               foundation::weakly(*this, [](AnnotationSession& session, const QColor& chosen) {
                                   session.colorPanelChanged(chosen);
                               }));
}

// The host's mask reset runs even when this session does not hold the panel; the release then has
// no effect.
void AnnotationSession::releaseColorPanel()
{
    m_host.maskPanelReset();
    ColorPanel::shared().release(this);
}

// Runs for every colour the panel reports, with no confirm step. The target is asked from the
// panel each time, so a colour goes to whatever was claimed last.
void AnnotationSession::colorPanelChanged(const QColor& colour)
{
    switch (const ColorPanelTarget target = colorPanelTarget()) {
    case ColorPanelTarget::none:
        return;
    case ColorPanelTarget::ink:
        setInk(colour, 0, true);
        return;
    case ColorPanelTarget::noteText:
        m_host.setNoteTextColor(colour, true);
        m_host.annotationChanged();
        return;
    case ColorPanelTarget::mask:
        // An invalid colour gives no mask colour and is dropped. The flags turn the badge off and
        // mark the change as coming from the panel, which lets the host treat a drag as one undo
        // step.
        if (const auto mask = maskColorFromColor(colour)) {
            m_host.chooseMaskColor(*mask, false, true);
        }
        return;
    // Reached for the watermark and stitch background targets, whose colours the session does not
    // keep.
    default:
        m_host.otherPanelColor(target, colour);
        return;
    }
}

} // namespace vq::editor
