/*
 * Turns a list of rows into a live menu widget: the constructor measures the rows, sizes the view,
 * gives each item row a button and lays switches, shortcut fields and header controls over them.
 * Choosing a row runs its button's perform closure, which leads to a plain action, a submenu
 * request or a click on the row's switch. Pointer and keyboard share one highlighted row. An
 * action may close or delete the menu while it runs, so closures are copied before they are called
 * and widgets are reached through guarded pointers afterwards. teardown() does its work once and
 * leaves the view without rows or controls.
 */
#include "skin/menu/PirkMenuView.h"

#include "foundation/Localized.h"
#include "foundation/Weakly.h"
#include "skin/menu/MenuLayout.h"
#include "skin/menu/MenuRecentButton.h"
#include "skin/menu/MenuRowButton.h"
#include "skin/menu/MenuServices.h"
#include "skin/menu/MenuToggleSwitch.h"
#include "skin/SkinLog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QScrollArea>

#include <cmath>

namespace vq::skin {

PirkMenuView::PirkMenuView(PirkMenuRows rows, bool light, bool compact, std::unique_ptr<MenuShortcutHost> shortcuts,
                           std::optional<bool> modern, QWidget* parent, std::optional<double> availableHeight)
    : FlippedView(parent), m_rows(std::move(rows)), m_light(light), m_style(menuStyleFor(compact, modern))
{
    // The scale must be settled before the height and the row tops are computed from it; without
    // an available height it stays 1.
    if (availableHeight) {
        m_rowScale = menuRowScaleToFit(m_rows, m_style, *availableHeight);
    }
    // The view takes ownership here. With m_shortcuts left null, the shortcut methods below find
    // no host or no fields and do nothing.
    if (shortcuts && !compact) {
        m_shortcuts = std::move(shortcuts);
    } else if (shortcuts) {
        qCWarning(lcSkin) << "compact menus edit no shortcuts: the shortcut host handed to this one is released";
    }
    // Each shortcut row reserves what its combination needs now; a longer one recorded later
    // takes its room from the title.
    const MenuFieldGrowths growths = fieldGrowths();
    const double width = menuWidth(m_rows, m_style, menuMeasuresRows(m_style), menuTextWidth, growths);
    const double height = menuHeight(m_rows, m_style, m_rowScale);
    // Rounded up so that a fractional measure never cuts the content: 212.3 becomes 213. The size
    // must be set before the rows are added, because addItemRow() and rebuildHeader() read
    // width().
    resize(int(std::ceil(width)), int(std::ceil(height)));
    setAttribute(Qt::WA_Hover);

    if (m_shortcuts) {
        connect(m_shortcuts.get(), &MenuShortcutHost::statusChanged, this, &PirkMenuView::showShortcutStatus);
        connect(m_shortcuts.get(), &MenuShortcutHost::bindingsChanged, this, &PirkMenuView::refreshShortcutFields);
    }

    // The tops are indexed like m_rows, with headers, captions and separators included, so i
    // serves both lists although only item rows get a button.
    const QList<double> tops = menuRowTops(m_rows, m_style, m_rowScale);
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].kind == PirkMenuRow::Kind::item) {
            const auto& action = m_rows[i].shortcutAction;
            addItemRow(m_rows[i], tops[i], menuScaledRowHeight(PirkMenuRow::Kind::item, m_style, m_rowScale),
                       action ? growths.value(*action, 0.0) : 0.0);
        }
    }
    // These steps need the fields and buttons made in the loop. The fields are placed explicitly
    // because a widget that is not yet shown gets its resize event only when it is shown.
    refreshShortcutFields();
    rebuildHeader();
    layoutShortcutFields();
}

// Runs before the members are destroyed, so the fields are hidden while their host still exists.
// If the popup has already torn the menu down, the call returns at once.
PirkMenuView::~PirkMenuView()
{
    teardown();
}

// Keyed by shortcut index, not by row position. Rows whose index lies outside the host's bindings
// are left out, and if two rows name the same index the later one's growth is kept. Without a host
// the result is empty and the width is measured with no growth.
MenuFieldGrowths PirkMenuView::fieldGrowths() const
{
    MenuFieldGrowths growths;
    if (!m_shortcuts) {
        return growths;
    }
    for (const PirkMenuRow& row : m_rows) {
        if (row.kind == PirkMenuRow::Kind::item && row.shortcutAction && *row.shortcutAction >= 0
            && *row.shortcutAction < m_shortcuts->bindingCount()) {
            const int index = *row.shortcutAction;
            growths.insert(index, menuFieldGrowth(row, m_shortcuts->fieldWidth(index, row.isToggle())));
        }
    }
    return growths;
}

void PirkMenuView::addItemRow(const PirkMenuRow& row, double y, double rowHeight, double fieldGrowth)
{
    auto* button = new MenuRowButton(row, m_style, m_light, this);
    button->setGeometry(0, int(y), width(), int(rowHeight));
    QPointer<MenuRowButton> weakButton(button);
    button->perform = foundation::weakly(*this, [weakButton](PirkMenuView& view) {
        if (weakButton) {
            view.performPlain(weakButton);
        }
    });
    button->select = foundation::weakly(*this, [](PirkMenuView& view, MenuRowButton* b) {
        view.highlight(b);
        Q_EMIT view.rowHovered(b);
    });
    m_buttons.append(button);

    // Replaces the plain closure, so choosing this row asks for the submenu and does not run
    // row.action. Toggle rows never come here, since hasSubmenu() is false for them.
    if (row.hasSubmenu()) {
        button->perform = foundation::weakly(*this, [weakButton](PirkMenuView& view) {
            if (!weakButton) {
                return;
            }
            menuServices().play(MenuSound::tap);
            Q_EMIT view.submenuRequested(weakButton);
        });
    }

    if (row.isToggle()) {
        auto* toggle = new MenuToggleSwitch(*row.toggle, row.help, m_light, this);
        toggle->setAccessibleName(row.title);
        toggle->setGeometry(menuSwitchFrame(width(), y, m_style, m_rowScale).toRect());
        // A disabled row's switch is disabled too: a row that cannot be chosen must not act.
        toggle->setEnabled(!row.disabled);
        // Holds the state the user last heard or started from. It is shared by every run of this
        // switch, so toggleActed() can tell a real change from a click that changed nothing.
        auto lastState = std::make_shared<bool>(*row.toggle);
        QPointer<MenuToggleSwitch> weakToggle(toggle);
        toggle->invoke = foundation::weakly(*this, [weakButton, weakToggle, lastState](PirkMenuView& view) {
            if (weakButton && weakToggle) {
                view.runToggle(weakButton, weakToggle, lastState);
            }
        });
        // Choosing the row clicks the switch instead of running the action directly, so a click on
        // either goes through invoke and runToggle() in the same way.
        button->perform = [weakToggle] {
            if (weakToggle && weakToggle->isEnabled()) {
                weakToggle->click(); // flips it and runs the toggle sequence
            }
        };
        // The button spans the full width of the menu, so the switch has to lie above it to
        // receive its own clicks.
        toggle->raise();
        m_switches.insert(button, toggle);
    }

    if (m_style == MenuStyle::compact || !m_shortcuts || !row.shortcutAction) {
        return;
    }
    // The index comes from the row's builder and is checked against the host before a field is
    // asked for; a row with an index out of range keeps its button and gets no field.
    const int index = *row.shortcutAction;
    if (index < 0 || index >= m_shortcuts->bindingCount()) {
        return;
    }
    button->setHasEditableShortcut(true, fieldGrowth);
    QWidget* field = m_shortcuts->createField(index, m_light, row.isToggle(), this);
    if (!field) {
        return;
    }
    field->setEnabled(button->isEnabled());
    // Qt sends Enter to the widget under the pointer, which may be a control inside the field, so
    // the children are watched too. Children added after this point are not.
    field->installEventFilter(this);
    for (QWidget* child : field->findChildren<QWidget*>()) {
        child->installEventFilter(this);
    }
    // Links the field back to its row, for eventFilter() to highlight. It is stored as a QObject
    // pointer and must be read back as the same type.
    field->setProperty("vq.menuRow", QVariant::fromValue<QObject*>(button));
    field->show();
    field->raise();
    m_shortcutFields.insert(index, field);
}

// Watches the shortcut fields without consuming anything: each event goes on to the base class.
// The layout started by a resize sets the field's geometry itself, but setting an unchanged size
// sends no further resize, so the calls settle.
bool PirkMenuView::eventFilter(QObject* watched, QEvent* event)
{
    // A field keeps its right edge when it grows or shrinks with its text.
    if (event->type() == QEvent::Resize && !m_tornDown
        && m_shortcutFields.values().contains(qobject_cast<QWidget*>(watched))) {
        layoutShortcutFields();
    }
    // The pointer over a shortcut field is over its row.
    if (event->type() == QEvent::Enter) {
        for (QWidget* field : std::as_const(m_shortcutFields)) {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (field && widget && (widget == field || field->isAncestorOf(widget))) {
                auto* row = qobject_cast<MenuRowButton*>(field->property("vq.menuRow").value<QObject*>());
                // The pointer over the field of a disabled row leaves the highlight where it was.
                if (row && row->isEnabled()) {
                    highlight(row);
                    Q_EMIT rowHovered(row);
                }
                break;
            }
        }
    }
    return FlippedView::eventFilter(watched, event);
}

// Runs a row in a fixed order: close the menu, run the action, then play the tap if nothing else
// asked for a sound. After the close only locals are used, because the view and the button may be
// on their way out.
void PirkMenuView::performPlain(MenuRowButton* button)
{
    // The row's action is copied first: closing the menu drops every closure of the view.
    const std::function<void()> action = button->row().action;
    MenuServices& services = menuServices();
    // Comparing the count before and after shows whether closing or the action requested a sound.
    // With 7 before and 8 after, the tap is left out; with 7 both times it is played.
    const quint64 before = services.playRequestCount();
    if (closeMenu) {
        // teardown() sets closeMenu to null, and that can happen inside this very call. The copy
        // keeps the closure alive until it returns.
        auto keep = closeMenu;
        keep();
    }
    if (action) {
        action();
    }
    if (services.playRequestCount() == before) {
        services.play(MenuSound::tap);
    }
}

// Unlike performPlain(), this does not close the menu itself. The row is copied by value and the
// widgets are held through QPointer, so what follows the action does not depend on the button
// having survived it.
void PirkMenuView::runToggle(MenuRowButton* button, MenuToggleSwitch* toggle, std::shared_ptr<bool> lastState)
{
    const PirkMenuRow row = button->row();
    // The action may close the menu, or delete it: the switch is brought in step only while the
    // view is still there.
    const auto afterAction =
        foundation::weakly(*this,
                           [row, button = QPointer<MenuRowButton>(button), toggle = QPointer<MenuToggleSwitch>(toggle),
                            lastState](PirkMenuView& view) { view.toggleActed(row, button, toggle, lastState); });
    if (row.action) {
        row.action();
    }
    afterAction();
}

void PirkMenuView::toggleActed(const PirkMenuRow& row, QPointer<MenuRowButton> weakButton,
                               QPointer<MenuToggleSwitch> weakToggle, const std::shared_ptr<bool>& lastState)
{
    if (!weakButton || !weakToggle || m_tornDown) {
        return; // the action closed the menu
    }
    rebuildHeader();
    if (row.toggleRefresh) {
        const PirkMenuRow::ToggleState state = row.toggleRefresh();
        // The refresh closure belongs to the row's builder and may take the widgets away, so the
        // guards are tested again after it.
        if (!weakButton || !weakToggle) {
            return;
        }
        // setOn() does not run invoke, so bringing the switch in step does not start the action a
        // second time.
        weakToggle->setOn(state.isOn);
        weakToggle->setToolTip(state.help);
        weakToggle->setAccessibleDescription(state.help);
        weakToggle->setAccessibleName(state.title);
        weakButton->update(state.title, state.help);
    }
    // Asked after the refresh, so the symbol follows the state the switch ended up in, not the one
    // the click gave it.
    if (row.symbolForState) {
        weakButton->setSymbol(row.symbolForState(weakToggle->isOn()));
    }
    // The sound follows the final state, not the click. If a switch goes from off to on but the
    // refresh reports off again, on equals *lastState and nothing plays; if it stays on, toggleOn
    // plays and the new state is remembered.
    const bool on = weakToggle->isOn();
    if (on != *lastState) {
        menuServices().play(on ? MenuSound::toggleOn : MenuSound::toggleOff);
        *lastState = on;
    }
}

// Moves the highlight so that the previous row stops being hot before the new one starts. A null
// button changes nothing and does not clear the highlight. Since m_highlighted is a QPointer, it
// turns null by itself when the button is deleted.
void PirkMenuView::highlight(MenuRowButton* button)
{
    if (!button) {
        return;
    }
    if (button == m_highlighted) {
        button->setHot(true);
        return;
    }
    if (m_highlighted) {
        m_highlighted->setHot(false);
    }
    m_highlighted = button;
    button->setHot(true);
    // A menu taller than the screen scrolls so the row shows, with 3 points around it.
    for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
        if (auto* scroll = qobject_cast<QScrollArea*>(up)) {
            const QRect frame = button->geometry();
            // The margin is counted from the row's centre: a row 30 high gets 15 + 3 = 18 on
            // either side, which covers the row and the 3 points. The centre is in this view's
            // coordinates, so the view has to be the widget the scroll area scrolls.
            scroll->ensureVisible(frame.center().x(), frame.center().y(), 0, frame.height() / 2 + 3);
            break;
        }
    }
}

// Highlight and keyboard focus move together. When no row is enabled, both stay as they are.
void PirkMenuView::focusFirstRow()
{
    for (MenuRowButton* button : std::as_const(m_buttons)) {
        if (button->isEnabled()) {
            highlight(button);
            button->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

// Works on the enabled rows only, so the arrow keys step over disabled ones. While a shortcut is
// being recorded each key is reported as handled and has no effect on the menu.
bool PirkMenuView::handleKeyDown(MenuKey key)
{
    if (m_shortcuts && m_shortcuts->isRecording()) {
        return true;
    }
    QList<MenuRowButton*> enabled;
    for (MenuRowButton* button : std::as_const(m_buttons)) {
        if (button->isEnabled()) {
            enabled.append(button);
        }
    }
    if (enabled.isEmpty()) {
        return false;
    }
    // An index into the enabled list, not into m_buttons; -1 means that no enabled row is hot.
    int hot = -1;
    for (int i = 0; i < enabled.size(); ++i) {
        if (enabled[i]->isHot()) {
            hot = i;
            break;
        }
    }
    switch (key) {
    case MenuKey::right:
        // Counts as handled even when the row has no submenu or no row is hot.
        if (hot >= 0 && enabled[hot]->row().hasSubmenu()) {
            Q_EMIT submenuRequested(enabled[hot]);
        }
        return true;
    case MenuKey::down:
    case MenuKey::up: {
        // The list is not empty here, so there is a row to step to; a hot of -1 tells menuStep()
        // that no row was highlighted before.
        MenuRowButton* next = enabled[menuStep(int(enabled.size()), hot, key == MenuKey::down)];
        highlight(next);
        if (window()) {
            next->setFocus(Qt::OtherFocusReason);
        }
        return true;
    }
    // Keyboard focus goes before the highlight: first the focused recent-capture button, then a
    // focused control inside a shortcut field, and only then the hot row. Otherwise the key would
    // run the highlighted row while the user is on another control.
    case MenuKey::choose: {
        QWidget* focus = window() ? window()->focusWidget() : nullptr;
        if (focus && focus == m_headerRecentButton) {
            m_headerRecentButton->click();
            return true;
        }
        for (QWidget* field : std::as_const(m_shortcutFields)) {
            if (focus && field && field->isAncestorOf(focus)) {
                if (auto* control = qobject_cast<QAbstractButton*>(focus)) {
                    control->click(); // starts recording
                }
                return true;
            }
        }
        if (hot < 0) {
            return false;
        }
        QPointer<MenuRowButton> chosen(enabled[hot]);
        if (chosen->perform) {
            // Copied because the closure may close the menu, and teardown() sets the button's
            // perform to null while it is still running.
            auto keep = chosen->perform;
            keep();
        }
        return true;
    }
    default:
        return false;
    }
}

// The controls are cut off and hidden at once but deleted later, as one of them may still be
// handling the event that led here. The pointers are cleared right away, so painting and key
// handling no longer see them.
void PirkMenuView::removeHeaderControls()
{
    if (m_headerRecentButton) {
        m_headerRecentButton->perform = nullptr;
        QObject::disconnect(m_headerRecentButton, &MenuRecentButton::hovered, this, nullptr);
        m_headerRecentButton->hide();
        m_headerRecentButton->deleteLater();
        m_headerRecentButton = nullptr;
    }
    if (m_headerStatusView) {
        m_headerStatusView->hide();
        m_headerStatusView->deleteLater();
        m_headerStatusView = nullptr;
    }
}

// Builds the header anew from the first header row, asking its closure for fresh content each
// time. Controls exist only in the modern style; in the others the stored content is dropped and
// paintClassic() draws the header by itself.
void PirkMenuView::rebuildHeader()
{
    removeHeaderControls();
    qsizetype headerIndex = -1;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].kind == PirkMenuRow::Kind::header) {
            headerIndex = i;
            break;
        }
    }
    if (m_style != MenuStyle::modern || headerIndex < 0 || !m_rows[headerIndex].headerContent) {
        m_currentHeader.reset();
        update();
        return;
    }
    m_currentHeader = m_rows[headerIndex].headerContent();
    const double headerTop = menuRowTops(m_rows, m_style, m_rowScale)[headerIndex];
    // The status area ends 16 short of the right edge, or at the left edge of the recent-capture
    // button when there is one.
    double rightLimit = width() - 16;
    if (m_currentHeader->showsRecentButton()) {
        const double buttonWidth = menuRecentButtonWidth();
        auto* recent = new MenuRecentButton(*m_currentHeader->recentThumbnail, m_light, this);
        recent->setGeometry(menuRecentButtonFrame(width(), headerTop, buttonWidth).toRect());
        recent->setAccessibleDescription(m_currentHeader->statusText
                                         + foundation::localized(QStringLiteral("。打开最近暂存截图继续标注。")));
        const auto open = m_currentHeader->openRecent;
        // The button is the view's child, so the view is there when it performs; closing the menu
        // may take both, and the recent capture opens all the same.
        recent->perform = [this, open](QRectF frame) {
            menuServices().play(MenuSound::toolSelect);
            if (closeMenu) {
                auto keep = closeMenu;
                keep();
            }
            open(frame);
        };
        connect(recent, &MenuRecentButton::hovered, this, &PirkMenuView::headerHovered);
        // A hint takes the header's place, so a button rebuilt while one is showing starts hidden;
        // showShortcutStatus() brings it back when the hint ends.
        recent->setVisible(m_shortcutHint.isEmpty());
        m_headerRecentButton = recent;
        rightLimit = recent->geometry().left();
    }
    // The status text itself is painted by paintModern(). This widget lies over it, lets the mouse
    // through and carries the text as its accessible name.
    auto* status = new FlippedView(this);
    status->setAttribute(Qt::WA_TransparentForMouseEvents);
    status->setGeometry(menuHeaderStatusFrame(headerTop, rightLimit).toRect());
    status->setAccessibleName(m_shortcutHint.isEmpty() ? m_currentHeader->statusText : m_shortcutHint);
    status->setObjectName(QStringLiteral("vorquell-header-status"));
    status->show();
    m_headerStatusView = status;
    update();
}

void PirkMenuView::refreshShortcutFields()
{
    if (!m_shortcuts) {
        return;
    }
    // The host updates its fields first, then the rows' accessible names are built from the title
    // and the combination. A row without a combination is named with the localized "未设置".
    m_shortcuts->refreshFields();
    for (MenuRowButton* button : std::as_const(m_buttons)) {
        const auto& index = button->row().shortcutAction;
        if (!index || !m_shortcutFields.contains(*index)) {
            continue;
        }
        const std::optional<QString> text = m_shortcuts->bindingText(*index);
        button->setAccessibleName(button->row().title + QStringLiteral("， ")
                                  + text.value_or(foundation::localized(QStringLiteral("未设置"))));
    }
}

// An empty text ends the hint: the recent-capture button shows again and the accessible name
// returns to the header's status text. A repeated report with the same text and error flag is
// dropped without a repaint.
void PirkMenuView::showShortcutStatus(const QString& text, bool isError)
{
    if (text == m_shortcutHint && isError == m_shortcutHintError) {
        return;
    }
    m_shortcutHint = text;
    m_shortcutHintError = isError;
    if (m_headerRecentButton) {
        m_headerRecentButton->setVisible(text.isEmpty());
    }
    if (m_headerStatusView) {
        m_headerStatusView->setAccessibleName(
            !text.isEmpty() ? text : (m_currentHeader ? m_currentHeader->statusText : QString()));
    }
    update();
}

// A field exists only when the host created it, and teardown() clears the fields before it
// releases the host, so m_shortcuts is set wherever a field is found.
void PirkMenuView::layoutShortcutFields()
{
    for (MenuRowButton* button : std::as_const(m_buttons)) {
        const auto& index = button->row().shortcutAction;
        QWidget* field = index ? m_shortcutFields.value(*index) : nullptr;
        if (!field) {
            continue;
        }
        // The field widget holds the reset button at its left; its right edge is the field's. The
        // row's title gives up what the field takes now.
        const double growth = menuFieldGrowth(button->row(), m_shortcuts->fieldWidth(*index, button->row().isToggle()));
        button->setFieldGrowth(growth);
        const MenuShortcutFrames frames =
            menuShortcutFrames(QRectF(button->geometry()), button->row().isToggle(), growth);
        // The size hint is raised to the minimum and then capped by the maximum, so the maximum
        // wins if they conflict. Position is counted from the right edge: with the edge at 300 and
        // a width of 84, the field starts at 216.
        const QSize size = field->sizeHint().expandedTo(field->minimumSize()).boundedTo(field->maximumSize());
        field->setGeometry(int(std::lround(frames.field.right())) - size.width(), int(std::lround(frames.field.top())),
                           size.width(), size.height());
    }
}

void PirkMenuView::resizeEvent(QResizeEvent* event)
{
    FlippedView::resizeEvent(event);
    layoutShortcutFields();
}

// Ends the menu's life ahead of its deletion. It may run from inside a row's own closure, so
// widgets are hidden and handed to deleteLater() instead of being deleted on the spot.
void PirkMenuView::teardown()
{
    if (m_tornDown) {
        return;
    }
    // Set before anything else, because cancelling and hiding can call back into the view; a
    // second call then returns at once, and eventFilter() and toggleActed() hold still.
    m_tornDown = true;
    if (m_shortcuts) {
        // Recording is cancelled first and the signals are cut next, so a field that stops as it
        // hides below no longer reaches this view.
        m_shortcuts->cancel(false);
        disconnect(m_shortcuts.get(), nullptr, this, nullptr);
    }
    closeMenu = nullptr;
    // A torn-down menu reports nothing more.
    QObject::disconnect(this, &PirkMenuView::submenuRequested, nullptr, nullptr);
    QObject::disconnect(this, &PirkMenuView::rowHovered, nullptr, nullptr);
    QObject::disconnect(this, &PirkMenuView::headerHovered, nullptr, nullptr);
    m_currentHeader.reset();
    m_highlighted = nullptr;
    removeHeaderControls();
    for (QWidget* field : std::as_const(m_shortcutFields)) {
        field->hide(); // a recording field stops when it hides
        field->deleteLater();
    }
    m_shortcutFields.clear();
    // The closures are emptied before the buttons are hidden, so a button that lives on until the
    // event loop deletes it can no longer act on the menu.
    for (MenuRowButton* button : std::as_const(m_buttons)) {
        button->dropImages();
        button->perform = nullptr;
        button->select = nullptr;
        button->hide();
        button->deleteLater();
    }
    m_buttons.clear();
    for (MenuToggleSwitch* toggle : std::as_const(m_switches)) {
        toggle->invoke = nullptr;
        toggle->hide();
        toggle->deleteLater();
    }
    m_switches.clear();
    m_rows.clear();
    // The shortcut side goes last: its fields are gone from the menu by now.
    m_shortcuts.reset();
}

} // namespace vq::skin
