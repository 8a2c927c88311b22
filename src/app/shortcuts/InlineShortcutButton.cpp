/*
 * Keeps the state of one shortcut field and turns it into title, accessible text, tooltip and
 * colours. The setters store a changed value and call refresh(), which rewrites the texts, asks
 * for a repaint and emits titleChanged so that the owner can fit the width. Key presses go to the
 * installed handler before the button's own handling, key releases to both. What a combination
 * means is decided by the handlers; the button only shows the result.
 */
#include "app/shortcuts/InlineShortcutButton.h"

#include "app/shortcuts/ShortcutActions.h"
#include "foundation/Localized.h"
#include "skin/Fonts.h"
#include "skin/Palette.h"
#include "skin/RoundedRectPath.h"
#include "skin/TruncatedLine.h"

#include <QKeyEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vq::app {

InlineShortcutButton::InlineShortcutButton(ShortcutAction action, std::optional<ShortcutBinding> binding, bool light,
                                           QWidget* parent)
    : QAbstractButton(parent), m_action(action), m_light(light), m_binding(binding)
{
    // Strong focus lets both a click and Tab focus the field; key events arrive only at the widget
    // that has the focus.
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setAccessibleName(
        foundation::localized(QStringLiteral("修改{0}快捷键"), {shortcutActionTitles().value(shortcutIndex(action))}));
    setObjectName(QStringLiteral("vorquell-inline-shortcut-%1").arg(shortcutIndex(action)));
    // The titleChanged sent from here reaches nobody, since no connection can exist yet;
    // InlineShortcutField therefore does its first fit itself.
    refresh();
}

void InlineShortcutButton::setKeyHandlers(KeyDownHandler down, KeyUpHandler up)
{
    m_keyDown = std::move(down);
    m_keyUp = std::move(up);
}

// InlineShortcutEditor::refreshFields() calls this for every field on each manager change. The
// comparison keeps an unchanged field from a needless refit and from losing a refusal text the
// editor has put in its tooltip.
void InlineShortcutButton::setBinding(const std::optional<ShortcutBinding>& binding)
{
    if (binding != m_binding) {
        m_binding = binding;
        refresh();
    }
}

void InlineShortcutButton::setRecording(bool recording)
{
    if (recording != m_recording) {
        m_recording = recording;
        refresh();
    }
}

void InlineShortcutButton::setConflicted(bool conflicted)
{
    if (conflicted != m_conflicted) {
        m_conflicted = conflicted;
        refresh();
    }
}

namespace {
constexpr double kTitlePoints = 11.5;
// Shared by widthFor() and paintEvent(): the measured width must hold the same margins that
// painting takes away, or titles would be cut.
constexpr int kTitleInset = 6;
} // namespace

int InlineShortcutButton::widthFor(const QString& title)
{
    // The text width is rounded up, then both insets and one spare pixel are added: a title 40.3
    // wide gives 41 + 12 + 1 = 54.
    return int(std::ceil(skin::typographicWidth(skin::StyledText(title, skin::interfaceFont(kTitlePoints), Qt::black))))
        + 2 * kTitleInset + 1;
}

// Measures the same texts refresh() sets, so a text changed there must change here too.
int InlineShortcutButton::neededWidth(const std::optional<ShortcutBinding>& binding, bool recording, int minimumWidth)
{
    const QString shown = binding ? binding->displayText() : foundation::localized(QStringLiteral("设置"));
    // While recording the field grows for the prompt and does not shrink under the combination
    // it had, so the prompt does not jump about.
    const int prompt = recording ? widthFor(foundation::localized(QStringLiteral("按组合…"))) : 0;
    // With a minimum of 86, a combination needing 95 and a prompt needing 70, the result is 95
    // while recording as well as before it.
    return std::max({minimumWidth, widthFor(shown), prompt});
}

// Recording hides a conflict in the title and the accessible description, while the tooltip
// follows the conflict flag alone.
void InlineShortcutButton::refresh()
{
    const QString shown = m_binding ? m_binding->displayText() : QString();
    if (m_recording) {
        setText(foundation::localized(QStringLiteral("按组合…")));
        setAccessibleDescription(foundation::localized(QStringLiteral("正在录入")));
    } else {
        setText(m_binding ? shown : foundation::localized(QStringLiteral("设置")));
        setAccessibleDescription(m_conflicted ? foundation::localized(QStringLiteral("快捷键冲突"))
                                              : (m_binding ? shown : foundation::localized(QStringLiteral("未设置"))));
    }
    setToolTip(m_conflicted ? foundation::localized(QStringLiteral("此快捷键被系统或其他应用占用，请点击重新设置。"))
                            : foundation::localized(QStringLiteral(
                                "点击修改；按 Esc 取消，Delete 清除。全局组合可能影响当前应用或特殊字符输入。")));
    update();
    // Sent even when the text came out the same, so a receiver has to cope with repeats;
    // InlineShortcutField::fitToTitle() returns early when its size already fits.
    Q_EMIT titleChanged();
}

bool InlineShortcutButton::event(QEvent* event)
{
    // While recording, every combination (Ctrl+Q too) is meant for this field, not for the
    // program's own shortcuts.
    if (event->type() == QEvent::ShortcutOverride && m_recording) {
        // Accepting the override makes Qt deliver the key as an ordinary key press, which then
        // reaches keyPressEvent() and the handler.
        event->accept();
        return true;
    }
    return QAbstractButton::event(event);
}

void InlineShortcutButton::keyPressEvent(QKeyEvent* event)
{
    // A consumed press must not reach the base class, where Space would press the button in the
    // middle of a recording. When nothing records, the editor's handler returns false and Space
    // works as a click.
    if (m_keyDown && m_keyDown(*event)) {
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void InlineShortcutButton::keyReleaseEvent(QKeyEvent* event)
{
    if (m_keyUp) {
        m_keyUp(*event);
    }
    QAbstractButton::keyReleaseEvent(event);
}

void InlineShortcutButton::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    if (!m_hot) {
        m_hot = true;
        update();
    }
}

void InlineShortcutButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    if (m_hot) {
        m_hot = false;
        update();
    }
}

void InlineShortcutButton::paintEvent(QPaintEvent*)
{
    const QColor accent = skin::paletteAccentBlue();
    const QColor alertRed = skin::paletteAlertRed();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = m_light ? QColor(Qt::black) : QColor(Qt::white);
    QColor fill, stroke;
    double lineWidth = 1.2;
    // Recording wins over conflict, here and in the title colour below, so a conflicted field
    // looks like any other while a new combination is typed.
    if (m_recording) {
        fill = accent;
        fill.setAlphaF(m_light ? 0.12 : 0.24);
        stroke = accent;
        stroke.setAlphaF(0.85);
    } else if (m_conflicted) {
        fill = alertRed;
        fill.setAlphaF(m_hot ? 0.22 : 0.13);
        stroke = alertRed;
        stroke.setAlphaF(0.75);
    } else {
        fill = ink;
        fill.setAlphaF(m_hot ? (m_light ? 0.06 : 0.10) : (m_light ? 0.025 : 0.035));
        stroke = ink;
        stroke.setAlphaF(0.10);
        lineWidth = 0.7;
    }
    // The pen is centred on the path, so without the inset half of the outline would fall outside
    // the widget. For an 86 by 24 button the path runs from 0.5 to 85.5 across.
    const QPainterPath shape = skin::continuousRoundedRectPath(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6);
    painter.fillPath(shape, fill);
    painter.setPen(QPen(stroke, lineWidth));
    painter.drawPath(shape);

    QColor titleColor;
    if (m_conflicted && !m_recording) {
        titleColor = alertRed;
    } else if (m_light) {
        titleColor = QColor(57, 67, 82);
    } else {
        titleColor = m_recording ? QColor(Qt::white) : QColor(190, 195, 204);
    }
    const QRectF textRect = QRectF(rect()).adjusted(kTitleInset, 0, -kTitleInset, 0);
    skin::drawTruncatedLine(painter, skin::StyledText(text(), skin::interfaceFont(kTitlePoints), titleColor),
                            m_recording ? Qt::AlignHCenter : Qt::AlignRight, textRect);
}

} // namespace vq::app
