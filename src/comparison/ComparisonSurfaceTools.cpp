// The comparison surface's tool pill: what it shows for the tool state, what each button,
// right click and long press does, the choice menus and the shared colour panel.
#include "comparison/ComparisonSurface.h"

#include "annotations/NoteInteraction.h"
#include "annotations/NotePresets.h"
#include "annotations/NoteInput.h"
#include "annotations/NotePreview.h"
#include "comparison/ComparisonPane.h"
#include "comparison/model/ComparisonTools.h"
#include "editor/EditorDocument.h"
#include "editor/canvas/ImageCanvas.h"
#include "editor/notes/EditorNotes.h"
#include "editor/tools/StrokeWidths.h"
#include "editor/window/EditorMenus.h"
#include "editor/window/EditorModes.h"
#include "foundation/AppFeedback.h"
#include "foundation/Localized.h"
#include "foundation/Weakly.h"
#include "platform/Clock.h"
#include "platform/GlobalCoordinates.h"
#include "platform/Services.h"
#include "skin/HUDLabel.h"
#include "skin/menu/MenuRowButton.h"
#include "skin/menu/PirkPopup.h"
#include "skin/toolbar/HUDButton.h"
#include "skin/toolbar/PillBar.h"
#include "skin/toolbar/ToolIdentifiers.h"

#include <QCursor>

#include <cmath>

namespace vq::comparison {

namespace {


// The lookup gives null for ids that name no tool, such as "undo" or "close", so those answer
// false. The pen counts here too, which is why callers test for penButton() inside this branch.
bool isShapeTool(const QString& id)
{
    const editor::Tool* tool = editor::toolRegistry().byToolbarId(id);
    return tool && tool->hasStrokeScale();
}

// The tool of a stroke-width button (the pen for any other).
editor::ToolId strokeTool(const QString& id)
{
    const editor::Tool* tool = editor::toolRegistry().byToolbarId(id);
    return tool && tool->hasStrokeScale() ? tool->id() : editor::ToolId::pen;
}

} // namespace

// Goes through strokeTool(), so an id without a stroke width of its own reads the pen's width
// instead of failing.
double ComparisonSurface::strokeScale(const QString& tool) const
{
    return m_strokeScales.forTool(strokeTool(tool));
}

// Derives the pill and every pane's canvas from the surface's current state, so callers change the
// state first and call this afterwards. It runs after nearly every action and may run repeatedly
// with nothing changed; the steps that would disturb work in progress are therefore guarded by
// comparisons.
void ComparisonSurface::refreshToolbar()
{
    if (m_tornDown) {
        return;
    }
    hideTooltip();
    // Kept from before the rebuild so that the end of the method can tell whether the set of
    // buttons really changed.
    const ToolGroups before = m_pill->configuredGroups();
    m_pill->setButtons(
        comparisonToolGroups(m_activeTool),
        weakly(*this, [](ComparisonSurface& surface, const QString& identifier) { surface.performTool(identifier); }),
        weakly(*this, [](ComparisonSurface& surface, HUDButton* button, bool hovering) {
            surface.toolHoverChanged(button, hovering);
        }));
    // The mosaic choice is read from the stored redaction style, not from a member, so
    // setMaskStyle() and setMaskColor() must store it before they refresh. It decides both the
    // mask button's title and the canvas tool below.
    const bool mosaic = redactionStyleIsMosaic();
    const QColor ink = m_ink.current();
    // Font size and text colour on the pill belong to the active pane's notes, so switching panes
    // can change what these buttons show.
    NoteInteraction& notes = active().notes()->interaction();
    for (HUDButton* button : m_pill->buttons()) {
        const QString id = button->identifierName();
        button->setActive(id == m_activeTool);
        // Stays empty for buttons without a long press; the old connection is still dropped for
        // them further down.
        std::function<void()> longPress;
        QString title;
        if (id == maskButton()) {
            longPress = weakly(*this, [](ComparisonSurface& surface) { surface.showMaskStyleMenu(); });
            title = maskButtonTitle(mosaic, m_maskColor);
        } else if (id == QLatin1String("undo")) {
            // A click on undo takes back one step through performTool(), while holding it reverts
            // everything.
            longPress = weakly(*this, [](ComparisonSurface& surface) { surface.undoAll(); });
        } else if (isShapeTool(id)) {
            longPress = weakly(*this, [id](ComparisonSurface& surface) { surface.showStrokeWidthMenu(id); });
            const QString label = strokeWidthLabel(strokeScale(id));
            title = id == penButton() ? localized(QStringLiteral("画笔（{0}）· 长按停顿规整图形 / 再点切换粗细 / 右键选档"), {label})
                               : localized(QStringLiteral("{0}（{1}）· 再点切换粗细 / 右键或长按选档"),
                                           {localized(editor::toolDescriptor(strokeTool(id)).nameKey), label});
        } else if (id == noteButton()) {
            title = localized(QStringLiteral("注释 · 先写后放"));
        } else if (id == QLatin1String("noteSize")) {
            refreshStepper(button);
            // Rounded to a whole pixel, as refreshStepper() does, so the title and the stepper
            // agree: 17.6 reads as 18px in both.
            title = localized(QStringLiteral("注释字号：{0}px · 点 − / + 调节 · 点中间选档"),
                              {qlonglong(std::lround(notes.currentFontSize()))});
        } else if (id == QLatin1String("noteColor")) {
            const QColor colour = notes.currentTextColor();
            button->setSwatchColor(colour, HUDButton::SwatchField::ink);
            longPress = weakly(*this, [](ComparisonSurface& surface) { surface.showNoteColorMenu(); });
            title = localized(QStringLiteral("字体颜色（{0}）· 点按切换 / 长按或右键选更多颜色"), {noteTextColorName(colour)});
        } else if (id == QLatin1String("ink")) {
            longPress = weakly(*this, [](ComparisonSurface& surface) { surface.showInkMenu(); });
            title = localized(QStringLiteral("标注颜色 · 点按切换 / 长按或右键选更多颜色"));
        } else if (id == QLatin1String("close")) {
            title = localized(QStringLiteral("退出对比 · Esc"));
            button->setAccessibleName(localized(QStringLiteral("退出对比")));
        }
        // The note colour button already got the text colour above; without this test the ink
        // would overwrite it.
        if (id != QLatin1String("noteColor")) {
            button->setSwatchColor(ink, HUDButton::SwatchField::ink);
        }
        // Disconnecting first keeps a button that is still connected from an earlier refresh from
        // gathering a second handler, which would make one hold open its menu twice.
        QObject::disconnect(button, &HUDButton::longPressed, this, nullptr);
        if (longPress) {
            connect(button, &HUDButton::longPressed, this, longPress);
        }
        // An empty title leaves the button's own text in place. The close button has already been
        // given a spoken name without the key hint, so its title is not copied over it.
        if (!title.isEmpty()) {
            button->setTitle(title);
            if (id != QLatin1String("close")) {
                button->setAccessibleName(title);
            }
        }
        // Only undo is ever disabled, and it follows the active pane's history alone: edits in
        // another pane do not enable it.
        const bool enabled = id != QLatin1String("undo") || !active().document().history().isEmpty();
        if (button->isEnabled() != enabled) {
            // The button can be disabled by its own press, as when a click undoes the last entry,
            // so tracking of that press ends before the button stops taking input.
            if (!enabled) {
                button->cancelTracking();
            }
            button->setEnabled(enabled);
            button->refreshAppearance();
        }
    }
    // Ink, mask colour, widths and tool go to all panes, not just the active one, so a stroke can
    // begin in any pane with the current settings.
    const editor::ToolId canvasTool = comparisonCanvasTool(m_activeTool, mosaic);
    for (int i = 0; i < paneCount(); ++i) {
        ComparisonPane& p = pane(i);
        editor::ImageCanvas* canvas = p.canvas();
        canvas->setInk(ink);
        canvas->setMaskColor(m_maskColor.color());
        canvas->setStrokeScales(m_strokeScales);
        // Pen snapping is reset only when the tool changes, and before the switch, so that no
        // pending snap passes to the next tool and a plain refresh leaves a pen stroke alone.
        if (canvas->tool() != canvasTool) {
            canvas->resetPenSnap();
            canvas->setTool(canvasTool);
        }
        canvas->updateHoverTracking();
        NoteInteraction& paneNotes = p.notes()->interaction();
        // Notes respond with no tool chosen or with the note tool. A shape or mask tool turns them
        // off in every pane, leaving the canvas to the drag.
        const bool notesOn = m_activeTool.isEmpty() || m_activeTool == noteButton();
        if (paneNotes.enabled() != notesOn) {
            paneNotes.setEnabled(notesOn);
        }
        if (i == m_activeIndex) {
            paneNotes.refreshDecoration();
            p.notes()->realign();
        }
        canvas->refreshCursor();
    }
    layoutNow();
    // A refresh that only changes titles or colours leaves hovering alone. When the groups differ,
    // another button may lie under a resting pointer, so the hover is suppressed.
    if (m_pill->configuredGroups() != before) {
        resetPillHover();
    }
    if (m_firstFrameLogged) {
        logLayout();
    }
}

// Shows the active note font size and the limits of its − and + parts, which depend on the source
// picture's pixel size as well as on the size itself.
void ComparisonSurface::refreshStepper(HUDButton* button)
{
    const QSize pixels = active().document().state().source.size();
    const double size = std::round(active().notes()->interaction().currentFontSize());
    const editor::NoteSizeStepper stepper = editor::noteSizeStepper(pixels, size);
    button->setStepperText(stepper.text);
    button->setStepperCanDecrease(stepper.canDecrease);
    button->setStepperCanIncrease(stepper.canIncrease);
    // Refreshing the toolbar replaces this very connection: it captures nothing read after it.
    QObject::disconnect(button, &HUDButton::stepped, this, nullptr);
    connect(button, &HUDButton::stepped, this, [this](int part) {
        // Part 0 is the middle of the stepper and opens the list of sizes. Any other value is
        // passed on as the step, to the pane that is active at the time of the click.
        if (part == 0) {
            showNoteSizeMenu();
            return;
        }
        active().notes()->interaction().stepFontSize(part);
        refreshToolbar();
        refocus(false);
    });
}

void ComparisonSurface::hideTooltip()
{
    m_tooltipHover.hide();
}

void ComparisonSurface::toolHoverChanged(HUDButton* button, bool hovering)
{
    m_tooltipHover.hoverChanged(button, hovering);
}

void ComparisonSurface::resetPillHover()
{
    m_tooltipHover.suppressHover();
}

// Works in three stages whose order matters. Menu ids and note styling return first and leave an
// open draft alone here; next an open draft is finished or cancelled; only then does the button's
// own action run. A new id that should not disturb typing has to be handled before the second
// stage.
void ComparisonSurface::performTool(const QString& id)
{
    if (m_tornDown) {
        return;
    }
    hideTooltip();
    NoteInteraction& notes = active().notes()->interaction();
    const auto mode = notes.mode();
    const bool typingNow = mode == NoteInteraction::Mode::typing || mode == NoteInteraction::Mode::editing;
    // With a note open or selected, the ink button also recolours that note's leader, and does so
    // before the draft handling below, so typing continues.
    if (id == QLatin1String("ink") && notes.enabled() && (typingNow || notes.selectedID())) {
        // Setting the leader colour may play a sound itself. Comparing the counter avoids a double
        // one: if it was 41 and is now 42, nothing more is played; if it is still 41, the adjust
        // sound is.
        const quint64 before = AppFeedback::shared().playRequestCount();
        m_ink.cycle();
        notes.setLeaderColor(m_ink.current());
        if (AppFeedback::shared().playRequestCount() == before) {
            AppFeedback::shared().play(FeedbackEvent::adjust);
        }
        refreshToolbar();
        return;
    }
    if (id == QLatin1String("inkColorMenu")) {
        return showInkMenu();
    }
    if (id == QLatin1String("noteColor")) {
        return cycleNoteColor();
    }
    if (id == QLatin1String("noteColorMenu")) {
        return showNoteColorMenu();
    }
    if (id == QLatin1String("noteSize") || id == QLatin1String("noteSizeMenu")) {
        return showNoteSizeMenu();
    }
    if (id == QLatin1String("maskStyleMenu")) {
        return showMaskStyleMenu();
    }
    // Each stroke-width tool has a separate id for its menu; it is mapped back to the toolbar id
    // so that this path and the long press open the same menu.
    if (const editor::Tool* tool = editor::toolRegistry().byStrokeMenuId(id)) {
        return showStrokeWidthMenu(editor::toolbarId(tool->id()));
    }
    // While typing, undo drops the draft and stops there, without taking a step back in the pane's
    // history.
    if (id == QLatin1String("undo") && typingNow) {
        notes.cancelDraft();
        AppFeedback::shared().play(FeedbackEvent::undo);
        showBadge(localized(QStringLiteral("已取消这条注释的修改")), false, 3);
        refreshToolbar();
        return;
    }
    // The note button is left out because it starts a draft itself further down. An edited note is
    // finished whatever is pressed; a newly typed one is finished only for save, copy and done,
    // and otherwise cancelled, except for ink. So choosing the pen discards a new note but keeps
    // changes to an existing one.
    if (id != noteButton() && typingNow) {
        const bool finishes = mode == NoteInteraction::Mode::editing || id == QLatin1String("save")
            || id == QLatin1String("copy") || id == QLatin1String("done");
        if (finishes) {
            // If the draft cannot be finished, the button's action is given up too, so nothing is
            // copied, saved or switched with the note unresolved.
            if (!notes.finishDraft()) {
                return;
            }
        } else if (id != QLatin1String("ink")) {
            notes.cancelDraft();
        }
    }
    if (isShapeTool(id)) {
        // The first click selects the tool, and a further click on the same one moves to its next
        // width.
        if (m_activeTool == id) {
            cycleStrokeWidth(id);
            return;
        }
        m_activeTool = id;
        AppFeedback::shared().play(FeedbackEvent::toolSelect);
        showBadge(id == penButton() ? localized(QStringLiteral("画笔 · 拖动绘制，停顿半秒自动变规则图形"))
                             : localized(QStringLiteral("在图上拖拽即可标注")),
                  false, 5);
        refreshToolbar();
    } else if (id == noteButton()) {
        m_activeTool = noteButton();
        AppFeedback::shared().play(FeedbackEvent::toolSelect);
        // The refresh has to come before beginDraft(): after a shape or mask tool the notes are
        // disabled, and it is the refresh that enables them again.
        refreshToolbar();
        active().notes()->interaction().beginDraft(m_ink.current());
    } else if (id == maskButton()) {
        m_activeTool = maskButton();
        AppFeedback::shared().play(FeedbackEvent::toolSelect);
        showBadge(localized(QStringLiteral("拖出矩形遮挡 · 右键或长按图标切换样式")), false, 5);
        refreshToolbar();
    } else if (id == QLatin1String("ink")) {
        // Reached when no note took the ink above, so only the colour for later drawing changes.
        m_ink.cycle();
        AppFeedback::shared().play(FeedbackEvent::adjust);
        refreshToolbar();
    } else if (id == QLatin1String("undo")) {
        undo();
        refreshToolbar();
    } else if (id == QLatin1String("done")) {
        // The panel is closed if it is choosing ink or note text colour; one that is choosing a
        // mask colour stays open.
        if (colorPanelTarget() == editor::ColorPanelTarget::ink || colorPanelTarget() == editor::ColorPanelTarget::noteText) {
            endColorPanel();
        }
        m_activeTool.clear();
        AppFeedback::shared().play(FeedbackEvent::toggleOff);
        showBadge(localized(QStringLiteral("已退出标注")), false, 5);
        refreshToolbar();
    } else if (id == QLatin1String("copy")) {
        copyActiveImage();
    } else if (id == QLatin1String("save")) {
        saveActiveImage();
    } else if (id == QLatin1String("close")) {
        AppFeedback::shared().play(FeedbackEvent::toggleOff);
        // Only asks for dismissal; taking the surface down is left to whoever receives the signal.
        Q_EMIT dismissRequested();
    } else {
        refreshToolbar();
    }
}

void ComparisonSurface::cycleStrokeWidth(const QString& tool)
{
    active().notes()->interaction().cancelDraft();
    m_activeTool = tool;
    setStrokeScale(tool, nextStrokeWidth(strokeScale(tool)));
}

// The width is stored under the tool's id before the refresh, which hands it to every canvas and
// puts it into the button's title.
void ComparisonSurface::setStrokeScale(const QString& tool, double scale)
{
    m_strokeScales.set(strokeTool(tool), scale);
    refreshToolbar();
    AppFeedback::shared().play(FeedbackEvent::adjust);
    showBadge(localized(QStringLiteral("{0}粗细：{1}"), {localized(editor::toolDescriptor(strokeTool(tool)).nameKey), strokeWidthLabel(scale)}), false, 5);
}

// Used for palette picks and for the colour panel. With notes enabled, the active pane's note
// leader follows the new ink.
void ComparisonSurface::setInk(const QColor& colour, qsizetype index, bool custom)
{
    const quint64 before = AppFeedback::shared().playRequestCount();
    m_ink.choose(colour, index, custom);
    NoteInteraction& notes = active().notes()->interaction();
    if (notes.enabled()) {
        notes.setLeaderColor(m_ink.current());
    }
    refreshToolbar();
    // Custom colours come from the panel, which can report many in a row, so no sound is added for
    // them here. A palette pick gets one unless the leader change has already played it.
    if (!custom && AppFeedback::shared().playRequestCount() == before) {
        AppFeedback::shared().play(FeedbackEvent::adjust);
    }
}

// performTool() calls this before it settles drafts, so a note being typed stays open, and
// refocus(false) returns the keyboard to its input.
void ComparisonSurface::cycleNoteColor()
{
    active().notes()->interaction().cycleTextColor();
    refreshToolbar();
    refocus(false);
}

// Keeps at most one popup, dismissing the earlier one before replacing it, and opens at the mouse
// pointer. The pointer position is converted from Qt's coordinates to the platform layer's global
// ones first.
void ComparisonSurface::presentMenu(PirkMenuRows rows, bool keepTyping)
{
    if (m_popup) {
        m_popup->dismiss();
    }
    AppFeedback::shared().play(FeedbackEvent::tap);
    const QPointF anchor = platform::GlobalCoordinates::current().pointFromQt(QCursor::pos());
    m_popup = std::make_unique<PirkPopup>(std::move(rows), false, true, nullptr, std::nullopt, anchor);
    if (keepTyping) {
        // Closing the menu without a choice runs no row callback, so this is what returns the
        // keyboard to the note. The state is checked at that moment because the surface may have
        // been torn down, or the note ended, while the menu was up.
        connect(m_popup.get(), &PirkPopup::dismissed, this, [this] {
            if (!m_tornDown && typing()) {
                refocus(false);
            }
        });
    }
    m_popup->present();
}

// Brings the window forward again after a menu or stepper click. The focus goes to the note's
// input if one is being typed and canvasOnly is false, and to the active canvas in all other
// cases, including when the preview has no input.
void ComparisonSurface::refocus(bool canvasOnly)
{
    if (m_tornDown || !window()) {
        return;
    }
    window()->raise();
    window()->activateWindow();
    NotePreview* preview = active().notes()->interaction().preview();
    if (!canvasOnly && typing() && preview && preview->input()) {
        preview->input()->setFocus(Qt::OtherFocusReason);
    } else {
        active().canvas()->setFocus(Qt::OtherFocusReason);
    }
}

// Picking a colour also switches to the solid cover, since setMaskColor() stores that style, while
// the mosaic row goes through setMaskStyle().
void ComparisonSurface::showMaskStyleMenu()
{
    presentMenu(editor::maskStyleMenuRows(m_maskColor, redactionStyleIsMosaic(),
                                          weakly(*this,
                                                 [](ComparisonSurface& surface, MaskColor colour) {
                                                     // Announced with a badge and marked as not from the
                                                     // panel, so each pick from this menu may make an
                                                     // undo entry of its own.
                                                     surface.setMaskColor(colour, true, false);
                                                     surface.refocus(true);
                                                 }),
                                          weakly(*this,
                                                 [](ComparisonSurface& surface) {
                                                     surface.setMaskStyle(true);
                                                     surface.refocus(true);
                                                 }),
                                          weakly(*this,
                                                 [](ComparisonSurface& surface) {
                                                     surface.openColorPanel(editor::ColorPanelTarget::mask,
                                                                            surface.m_maskColor.color());
                                                 })),
                false);
}

// Opening the menu already selects the tool and drops any draft, so the tool stays selected even
// if no width is chosen.
void ComparisonSurface::showStrokeWidthMenu(const QString& tool)
{
    active().notes()->interaction().cancelDraft();
    m_activeTool = tool;
    refreshToolbar();
    presentMenu(editor::strokeMenuRows(strokeTool(tool), strokeScale(tool),
                                       weakly(*this,
                                              [tool](ComparisonSurface& surface, double scale) {
                                                  surface.setStrokeScale(tool, scale);
                                                  surface.refocus(true);
                                              })),
                false);
}

// The rows work with a font scale, not pixels, and need the source picture's size alongside it.
// The choice applies to the pane active when it is made.
void ComparisonSurface::showNoteSizeMenu()
{
    presentMenu(editor::noteSizeMenuRows(active().document().state().source.size(),
                                         active().notes()->interaction().currentFontScale(),
                                         weakly(*this,
                                                [](ComparisonSurface& surface, double scale) {
                                                    surface.active().notes()->interaction().setFontScale(scale);
                                                    surface.refreshToolbar();
                                                    surface.refocus(false);
                                                })),
                true);
}

void ComparisonSurface::showNoteColorMenu()
{
    presentMenu(editor::noteColorMenuRows(active().notes()->interaction().currentTextColor(),
                                          weakly(*this,
                                                 [](ComparisonSurface& surface, const QColor& colour) {
                                                     surface.active().notes()->interaction().setTextColor(colour, false);
                                                     surface.refreshToolbar();
                                                     surface.refocus(false);
                                                 }),
                                          weakly(*this,
                                                 [](ComparisonSurface& surface) {
                                                     surface.openColorPanel(
                                                         editor::ColorPanelTarget::noteText,
                                                         surface.active().notes()->interaction().currentTextColor());
                                                 })),
                true);
}

void ComparisonSurface::showInkMenu()
{
    // A panel colour is stored with index 0, so the index alone could not tell it from the first
    // palette entry; the custom flag is passed along for that.
    presentMenu(editor::inkColorMenuRows(
                    m_ink.index, m_ink.custom.has_value(),
                    weakly(*this,
                           [](ComparisonSurface& surface, qsizetype index) {
                               const InkEntry entry = inkPalette().value(index);
                               surface.setInk(entry.colour, index, false);
                               surface.showBadge(localized(QStringLiteral("标注颜色：{0}"), {entry.name}), false, 5);
                               surface.refocus(false);
                           }),
                    weakly(*this,
                           [](ComparisonSurface& surface) {
                               surface.openColorPanel(editor::ColorPanelTarget::ink, surface.m_ink.current());
                           })),
                true);
}

// The colour panel is shared, so its target counts only while this surface owns it. Under another
// owner this answers none, which keeps the surface from closing or obeying a panel that is not its
// own.
editor::ColorPanelTarget ComparisonSurface::colorPanelTarget() const
{
    editor::ColorPanel& panel = editor::ColorPanel::shared();
    return panel.owner() == this ? panel.target() : editor::ColorPanelTarget::none;
}

void ComparisonSurface::openColorPanel(editor::ColorPanelTarget target, const QColor& colour)
{
    if (target == editor::ColorPanelTarget::mask) {
        // Starts a new undo run for mask colours. If red, green and blue are then picked and each
        // redraws the masks, red pushes an entry and sets the flag, and the other two push none,
        // so one undo goes back to before red.
        m_maskPanelUndoPushed = false;
    }
    editor::ColorPanel::shared().claim(
        this, target, colour, weakly(*this, [](ComparisonSurface& surface, const QColor& picked) { surface.colorPanelChanged(picked); }));
}

// Clearing the flag ends the current run, so the next mask colour from the panel can push its own
// undo entry.
void ComparisonSurface::endColorPanel()
{
    m_maskPanelUndoPushed = false;
    editor::ColorPanel::shared().release(this);
}

void ComparisonSurface::colorPanelChanged(const QColor& colour)
{
    // The target is looked up for each change rather than remembered from opening, so a colour
    // that arrives after the panel has passed to another owner is dropped.
    switch (colorPanelTarget()) {
    case editor::ColorPanelTarget::none:
        return;
    case editor::ColorPanelTarget::ink:
        setInk(colour, 0, true);
        return;
    case editor::ColorPanelTarget::noteText:
        active().notes()->interaction().setTextColor(colour, true);
        refreshToolbar();
        return;
    default:
        // A colour that has no mask equivalent is ignored. The others are applied without a badge
        // or the adjust sound, and share one undo entry while the panel stays open.
        if (const auto mask = editor::maskColorFromColor(colour)) {
            setMaskColor(*mask, false, true);
        }
        return;
    }
}

} // namespace vq::comparison
