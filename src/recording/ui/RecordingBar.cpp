/*
 * Draws a recorder's control bar and turns clicks on it into calls on that recorder. Geometry is
 * not stored: painting, hit testing and tooltips each rebuild the layout from the session's chrome
 * and fresh font measurements, so they agree on where a control is. A press remembers the part
 * under the pointer, and a release over the same part runs activate(), which calls the session and
 * repaints. The session's chromeChanged signal repaints too. The session may go away first: then
 * the layout is empty, nothing is painted and clicks do nothing.
 */
#include "recording/ui/RecordingBar.h"

#include "foundation/AppFeedback.h"
#include "foundation/ColorAlpha.h"
#include "foundation/Localized.h"
#include "recording/RegionRecorder.h"
#include "skin/Fonts.h"
#include "skin/Palette.h"
#include "skin/RoundedRectPath.h"
#include "skin/toolbar/SymbolRegistry.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <cmath>

namespace vq::recording {

namespace {

const QColor kRecordingRed(0xD6, 0x3A, 0x3E);
const QColor kSlate(0x26, 0x30, 0x3E);
const QColor kSlateGrey(55, 66, 82);
const QColor kLightRed(0xFF, 0x60, 0x64);
const QColor kAmber(0xF5, 0xA6, 0x23);

// Mixes each colour channel linearly and keeps the alpha of the first colour. An amount of 0 gives
// from and 1 gives to: red 38 blended 0.14 towards black becomes 38 * 0.86, about 33.
QColor blend(const QColor& from, const QColor& to, double amount)
{
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * amount),
                            float(from.greenF() + (to.greenF() - from.greenF()) * amount),
                            float(from.blueF() + (to.blueF() - from.blueF()) * amount), from.alphaF());
}

// The advance is left unrounded; the layout functions and the drawing code round it up where they
// need whole widths.
double textWidth(const QFont& font, const QString& text)
{
    return QFontMetricsF(font).horizontalAdvance(text);
}

// Measuring and painting both take the status font from here; if they differed, the text could
// outgrow the rect reserved for it.
QFont statusFont()
{
    return skin::interfaceFont(13.5, QFont::DemiBold);
}

// The pause symbol before a paused status: drawn, as the fonts may lack the character.
constexpr double kPauseMarkSide = 12;
constexpr double kPauseMarkGap = 5;

// Counts the mark and its gap (12 + 5 = 17) as part of the text, so the layout reserves room for
// both; paintEvent moves the text right by the same 17.
double statusWidth(const RecordingChrome& c)
{
    return textWidth(statusFont(), c.statusText) + (c.statusPauseMark ? kPauseMarkSide + kPauseMarkGap : 0);
}

} // namespace

RecordingBar::RecordingBar(RegionRecorder& session, QWidget* parent) : QWidget(parent), m_session(&session)
{
    // Leaves the corners outside the rounded body see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    // Without tracking, move events come only while a button is held, and the hover look would not
    // follow the pointer.
    setMouseTracking(true);
    // The starting width equals the least width fittingWidth() returns.
    resize(540, 80);
    connect(&session, &RegionRecorder::chromeChanged, this, qOverload<>(&QWidget::update));
}

void RecordingBar::setDark(bool dark)
{
    if (m_dark != dark) {
        m_dark = dark;
        update();
    }
}

// Measures each title in the font its button is drawn with, so a font change here must be repeated
// in drawButton or drawPill. Without a session all widths stay 0.
RecordingBarMeasures RecordingBar::measures() const
{
    RecordingBarMeasures m;
    if (!m_session) {
        return m;
    }
    const RecordingChrome& c = m_session->chrome();
    m.statusText = statusWidth(c);
    // A width of 0 tells the layout that there is no shortcut, and then no room is added for its
    // box.
    const double shortcut =
        c.action.shortcut.isEmpty() ? 0 : textWidth(skin::interfaceFont(10, QFont::DemiBold), c.action.shortcut);
    m.action =
        recordingPrimaryButtonWidth(textWidth(skin::interfaceFont(12, QFont::DemiBold), c.action.title), shortcut);
    m.pause = recordingPlainButtonWidth(textWidth(skin::interfaceFont(12, QFont::Medium), c.pause.title));
    m.cancel =
        recordingPlainButtonWidth(textWidth(skin::interfaceFont(12, QFont::Medium), foundation::localized("取消")));
    // Pills are measured in the medium weight whether on or off, so a switch keeps its width when
    // toggled; the bolder label of an on pill uses up some of the padding.
    const QFont pill = skin::interfaceFont(11, QFont::Medium);
    m.systemAudio = recordingPillWidth(textWidth(pill, foundation::localized("系统声音")));
    m.microphone = recordingPillWidth(textWidth(pill, foundation::localized("麦克风")));
    m.cursor = recordingPillWidth(textWidth(pill, foundation::localized("显示鼠标")));
    return m;
}

double RecordingBar::fittingWidth() const
{
    return RecordingBarLayout::fittingWidth(measures());
}

// The pills are offered only while the session is ready, since the switches belong to the setup;
// make() may still leave them out if the bar is too narrow. Without a session every rect is empty,
// so no point hits anything.
RecordingBarLayout RecordingBar::currentLayout() const
{
    if (!m_session) {
        return {};
    }
    const RecordingChrome& c = m_session->chrome();
    return RecordingBarLayout::make(size(), measures(), c.pause.shown, c.cancelShown,
                                    c.showAudioToggles && m_session->phase() == RecordingPhase::ready);
}

QString RecordingBar::identifierAt(QPointF point) const
{
    switch (partAt(point)) {
    case Part::systemAudio:
        return QStringLiteral("pirk-record-system-audio");
    case Part::microphone:
        return QStringLiteral("pirk-record-microphone");
    case Part::cursor:
        return QStringLiteral("pirk-record-cursor");
    case Part::pause:
        return QStringLiteral("pirk-record-pause");
    case Part::action:
        return QStringLiteral("pirk-record-action");
    case Part::cancel:
        return QStringLiteral("pirk-record-cancel");
    case Part::none:
        break;
    }
    // The status line is no clickable part, so it is tested separately, after the controls.
    return currentLayout().status.contains(point) ? QStringLiteral("pirk-record-status") : QString();
}

// Only the three switches have a tooltip. The empty string for everything else makes event() hide
// a tooltip that is still open.
QString RecordingBar::toolTipAt(QPointF point) const
{
    switch (partAt(point)) {
    case Part::systemAudio:
        return foundation::localized("录制电脑播放的系统音频");
    case Part::microphone:
        return foundation::localized("同时录制麦克风声音");
    case Part::cursor:
        return foundation::localized("在录屏画面中显示或隐藏鼠标指针");
    default:
        return {};
    }
}

bool RecordingBar::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QString tip = toolTipAt(help->pos());
        if (tip.isEmpty()) {
            QToolTip::hideText();
            // An ignored tooltip event can go on to the parent widget, which may have its own
            // answer.
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), tip, this);
        }
        return true;
    }
    return QWidget::event(event);
}

// Returns the first control whose rect holds the point. Hidden controls have empty rects and are
// skipped, so a click where one would be counts as a click on the background.
RecordingBar::Part RecordingBar::partAt(QPointF point) const
{
    const RecordingBarLayout layout = currentLayout();
    const std::pair<QRectF, Part> parts[] = {
        {layout.pillsShown ? layout.systemAudio : QRectF(), Part::systemAudio},
        {layout.pillsShown ? layout.microphone : QRectF(), Part::microphone},
        {layout.pillsShown ? layout.cursor : QRectF(), Part::cursor},
        {layout.pause, Part::pause},
        {layout.action, Part::action},
        {layout.cancel, Part::cancel},
    };
    for (const auto& [rect, part] : parts) {
        if (!rect.isEmpty() && rect.contains(point)) {
            return part;
        }
    }
    return Part::none;
}

void RecordingBar::paintEvent(QPaintEvent*)
{
    if (!m_session) {
        return;
    }
    const RecordingChrome& c = m_session->chrome();
    const RecordingBarLayout layout = currentLayout();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    // The inset of 0.4 is half the 0.8 outline drawn below, which keeps the stroke inside the
    // widget instead of cutting it at the edge.
    const QPainterPath body = skin::continuousRoundedRectPath(bounds.adjusted(0.4, 0.4, -0.4, -0.4), 18);
    painter.fillPath(body, foundation::withAlpha(m_dark ? QColor(0x2B, 0x2D, 0x32) : QColor(0xF7, 0xFB, 0xFF), 0.97));
    if (!m_dark) {
        painter.strokePath(body, QPen(foundation::withAlpha(kSlateGrey, 0.13), 0.8));
    }

    // The session's own colours (recording red, pausing amber) show in both looks.
    QColor statusColor = c.statusColor;
    // An invalid colour, or one that equals neither of the two exactly, gives way to the look's
    // plain text colour: white on dark, slate on light.
    if (!statusColor.isValid() || (statusColor != skin::paletteAlertRed() && statusColor != kAmber)) {
        statusColor = m_dark ? QColor(Qt::white) : kSlate;
    }
    QRectF statusRect = layout.status;
    if (c.statusPauseMark) {
        // Rendered for the screen's pixel ratio, so that the mark stays sharp on scaled displays.
        const QImage mark =
            skin::symbolImage(QStringLiteral("pause.fill"), kPauseMarkSide, statusColor, devicePixelRatioF());
        // The top is rounded to a whole coordinate: a status rect at 11 with height 21 has its
        // centre at 21.5, and 21.5 - 6 = 15.5 becomes 16.
        painter.drawImage(QRectF(statusRect.left(), std::round(statusRect.center().y() - kPauseMarkSide / 2),
                                 kPauseMarkSide, kPauseMarkSide),
                          mark);
        statusRect.setLeft(statusRect.left() + kPauseMarkSide + kPauseMarkGap);
    }
    painter.setFont(statusFont());
    painter.setPen(statusColor);
    painter.drawText(statusRect, Qt::AlignLeft | Qt::AlignVCenter, c.statusText);
    painter.setFont(skin::interfaceFont(11));
    painter.setPen(m_dark ? QColor(0xB2, 0xB8, 0xC4) : QColor(0x5C, 0x6A, 0x7E));
    painter.drawText(
        layout.summary, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetricsF(painter.font()).elidedText(m_session->summaryText(), Qt::ElideRight, layout.summary.width()));
    painter.setFont(skin::interfaceFont(10));
    painter.setPen(m_dark ? QColor(0x86, 0x8E, 0x9C) : QColor(0x78, 0x86, 0x9A));
    const QString destination =
        foundation::localized(QStringLiteral("保存到：{0}"), {QFileInfo(m_session->destination()).fileName()});
    // Only the file name is shown, not its folder. Cutting in the middle keeps the label at the
    // front and the file's extension at the end readable.
    painter.drawText(
        layout.destination, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetricsF(painter.font()).elidedText(destination, Qt::ElideMiddle, layout.destination.width()));

    // The on and off states come from the session itself, not from its chrome.
    if (layout.pillsShown) {
        drawPill(painter, layout.systemAudio, foundation::localized("系统声音"), m_session->systemAudio(),
                 Part::systemAudio);
        drawPill(painter, layout.microphone, foundation::localized("麦克风"), m_session->microphone(),
                 Part::microphone);
        drawPill(painter, layout.cursor, foundation::localized("显示鼠标"), m_session->showCursor(), Part::cursor);
    }
    if (c.pause.shown) {
        drawButton(painter, layout.pause, c.pause.title, {}, false, false, c.pause.enabled, Part::pause);
    }
    drawButton(painter, layout.action, c.action.title, c.action.shortcut, true, c.action.recordingLook,
               c.action.enabled, Part::action);
    if (c.cancelShown) {
        drawButton(painter, layout.cancel, foundation::localized("取消"), {}, false, false, true, Part::cancel);
    }
}

// Draws one button, with its contents centred as a group. A primary button has an icon, the title
// and, if given, a boxed shortcut; a plain one has just the title, and a shortcut passed for it is
// not drawn.
void RecordingBar::drawButton(QPainter& painter, const QRectF& rect, const QString& title, const QString& shortcut,
                              bool primary, bool recordingLook, bool enabled, Part part) const
{
    const bool hot = m_hot == part;
    const bool pressed = m_pressed == part;
    QColor fill;
    if (primary) {
        const QColor base = recordingLook ? kRecordingRed : m_dark ? skin::paletteMist() : kSlate;
        // The order decides: disabled wins over pressed, and pressed over hovered, since the
        // pointer is normally over a button while pressing it. Hovering darkens the fill in the
        // dark look and lightens it in the light one.
        fill = !enabled ? foundation::withAlpha(base, 0.42)
            : pressed   ? blend(base, Qt::black, 0.14)
            : hot       ? blend(base, m_dark ? QColor(Qt::black) : QColor(Qt::white), 0.06)
                        : base;
    } else if (m_dark) {
        fill = foundation::withAlpha(Qt::white, !enabled ? 0.05 : pressed ? 0.24 : hot ? 0.17 : 0.11);
    } else {
        fill = foundation::withAlpha(kSlateGrey, !enabled ? 0.04 : pressed ? 0.16 : hot ? 0.11 : 0.065);
    }
    painter.fillPath(skin::continuousRoundedRectPath(rect, 10), fill);

    const QFont font = skin::interfaceFont(12, primary ? QFont::DemiBold : QFont::Medium);
    const double titleWidth = textWidth(font, title);
    const QFont shortcutFont = skin::interfaceFont(10, QFont::DemiBold);
    // The width of the shortcut's box: the text rounded up plus 10 of padding, as
    // recordingPrimaryButtonWidth reserves it.
    const double P = shortcut.isEmpty() ? 0 : std::ceil(textWidth(shortcutFont, shortcut)) + 10;
    // For a title 48 wide and a shortcut 20.3 wide, the box is 21 + 10 = 31 and the content 19.5 +
    // 48 + 37 = 104.5. The layout makes that button 129 wide, so the content starts round(24.5 /
    // 2) = 12 from its left.
    const double content = (primary ? 6 + 13.5 : 0) + titleWidth + (primary && P > 0 ? 6 + P : 0);
    const double x0 = rect.left() + std::round((rect.width() - content) / 2);
    // Dark ink goes on the pale primary fill of the dark look; the red and slate fills take white.
    QColor text = primary ? ((m_dark && !recordingLook) ? skin::paletteInk() : QColor(Qt::white))
                          : (m_dark ? QColor(Qt::white) : kSlate);
    text.setAlphaF(float(primary ? (enabled ? 1.0 : 0.55) : (enabled ? 0.88 : 0.42)));
    double titleX = x0;
    if (primary) {
        // The record dot, or the stop square while recording.
        const QRectF icon(x0, rect.top() + std::round((rect.height() - 13.5) / 2), 13.5, 13.5);
        // The opacity must not outlast the icon: the title's colour already carries the disabled
        // alpha, and applying both would fade it to 0.55 * 0.55, about 0.3.
        painter.save();
        painter.setOpacity(enabled ? 1.0 : 0.55);
        if (recordingLook) {
            painter.fillPath(skin::continuousRoundedRectPath(icon.adjusted(2.5, 2.5, -2.5, -2.5), 1.5), Qt::white);
        } else {
            const QColor dot = m_dark ? skin::paletteAlertRed() : kLightRed;
            painter.setPen(QPen(dot, 1.6));
            // The inset is half the pen width, so the ring's outer edge just fills the 13.5 icon.
            // The dot inside is 13.5 - 7.2 = 6.3 across, which leaves a gap of 2 to the ring.
            painter.drawEllipse(icon.adjusted(0.8, 0.8, -0.8, -0.8));
            painter.setBrush(dot);
            painter.setPen(Qt::NoPen);
            painter.drawEllipse(icon.adjusted(3.6, 3.6, -3.6, -3.6));
        }
        painter.restore();
        // 13.5 for the icon and 6 for the gap, the same sum used for the content width above and
        // in recordingPrimaryButtonWidth.
        titleX = x0 + 19.5;
    }
    painter.setFont(font);
    painter.setPen(text);
    // The 2 extra keep the last glyph from being clipped when its edge falls slightly past the
    // measured advance.
    painter.drawText(QRectF(titleX, rect.top(), titleWidth + 2, rect.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     title);
    if (primary && P > 0) {
        const QRectF pill(std::round(titleX + titleWidth + 6), rect.top() + std::round((rect.height() - 17) / 2), P,
                          17);
        // The box is tinted white on the red and slate fills, and black on the pale fill of the
        // dark look.
        const bool lightOnDark = recordingLook || !m_dark;
        const double half = enabled ? 1.0 : 0.5;
        painter.fillPath(skin::continuousRoundedRectPath(pill, 4.5),
                         lightOnDark ? foundation::withAlpha(Qt::white, 0.18 * half)
                                     : foundation::withAlpha(Qt::black, 0.085 * half));
        // Inset and radius shrink together (4.5 - 0.4 = 4.1), so the outline runs parallel to the
        // box's corners.
        painter.strokePath(skin::continuousRoundedRectPath(pill.adjusted(0.4, 0.4, -0.4, -0.4), 4.1),
                           QPen(lightOnDark ? foundation::withAlpha(Qt::white, 0.28 * half)
                                            : foundation::withAlpha(Qt::black, 0.14 * half),
                                0.75));
        painter.setFont(shortcutFont);
        painter.setPen(lightOnDark ? foundation::withAlpha(Qt::white, 0.95 * (enabled ? 1 : 0.55))
                                   : foundation::withAlpha(skin::paletteInk(), 0.76 * (enabled ? 1 : 0.55)));
        painter.drawText(pill, Qt::AlignCenter, shortcut);
    }
}

// Draws one switch: its state shows in the fill, the border, the label's weight and the mark. In
// the light look an on pill is nearly opaque white and changes only when pressed, while an off
// pill also reacts to hovering.
void RecordingBar::drawPill(QPainter& painter, const QRectF& rect, const QString& label, bool on, Part part) const
{
    const bool hot = m_hot == part;
    const bool pressed = m_pressed == part;
    QColor fill;
    QColor border;
    if (m_dark) {
        fill = foundation::withAlpha(Qt::white,
                                     on ? (pressed   ? 0.28
                                               : hot ? 0.23
                                                     : 0.18)
                                        : (pressed   ? 0.14
                                               : hot ? 0.11
                                                     : 0.07));
        border = foundation::withAlpha(Qt::white, on ? 0.28 : 0.11);
    } else {
        fill = on ? foundation::withAlpha(Qt::white, pressed ? 0.88 : 0.96)
                  : foundation::withAlpha(kSlateGrey,
                                          pressed   ? 0.12
                                              : hot ? 0.085
                                                    : 0.05);
        border = foundation::withAlpha(kSlateGrey, on ? 0.16 : 0.1);
    }
    const QPainterPath path = skin::continuousRoundedRectPath(rect.adjusted(0.375, 0.375, -0.375, -0.375), 11);
    painter.fillPath(path, fill);
    painter.strokePath(path, QPen(border, 0.75));
    QColor colour = m_dark ? QColor(Qt::white) : kSlate;
    colour.setAlphaF(float(on ? 0.96 : (m_dark ? 0.58 : 0.62)));
    const QFont font = skin::interfaceFont(11, on ? QFont::DemiBold : QFont::Medium);
    const double labelWidth = textWidth(font, label);
    // 11.5 is the mark's slot and 4.5 the gap to the label, together the 16 by which the label is
    // moved below. With a label 44 wide in a pill of 74, the content starts 7 from the left.
    const double x0 = rect.left() + std::round((rect.width() - 11.5 - 4.5 - labelWidth) / 2);
    // A small dot stands for the switch's symbol: filled when on, a ring when off.
    const QRectF mark(x0 + 1.5, rect.top() + std::round((rect.height() - 8.5) / 2), 8.5, 8.5);
    painter.setPen(QPen(colour, 1.3));
    painter.setBrush(on ? QBrush(colour) : Qt::NoBrush);
    painter.drawEllipse(mark);
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(QRectF(x0 + 16, rect.top(), labelWidth + 2, rect.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     label);
}

// A press on the background stores Part::none, so its release activates nothing.
void RecordingBar::mousePressEvent(QMouseEvent* event)
{
    m_pressed = partAt(event->position());
    update();
}

void RecordingBar::mouseReleaseEvent(QMouseEvent* event)
{
    // Cleared before activate() runs, so a repaint caused by the action no longer shows the button
    // as pressed.
    const Part pressed = std::exchange(m_pressed, Part::none);
    update();
    // Releasing over another part or outside cancels the click. The layout is computed afresh, so
    // a control that has gone since the press is not activated either.
    if (pressed != Part::none && partAt(event->position()) == pressed) {
        activate(pressed);
    }
}

void RecordingBar::mouseMoveEvent(QMouseEvent* event)
{
    const Part hot = partAt(event->position());
    // Move events come in great numbers; only a change of part is worth a repaint.
    if (hot != m_hot) {
        m_hot = hot;
        update();
    }
}

// No move event follows once the pointer is outside, so the hover look has to be cleared here.
void RecordingBar::leaveEvent(QEvent*)
{
    m_hot = Part::none;
    update();
}

void RecordingBar::activate(Part part)
{
    if (!m_session) {
        return;
    }
    RegionRecorder& s = *m_session;
    // Callers pass the state read back after the change, so the feedback matches what the session
    // ended up with rather than what was asked for.
    const auto toggled = [](bool on) {
        foundation::AppFeedback::shared().play(on ? foundation::FeedbackEvent::toggleOn
                                                  : foundation::FeedbackEvent::toggleOff);
    };
    switch (part) {
    case Part::systemAudio:
        s.setSystemAudio(!s.systemAudio());
        toggled(s.systemAudio());
        break;
    case Part::microphone:
        s.setMicrophone(!s.microphone());
        toggled(s.microphone());
        break;
    case Part::cursor:
        s.setShowCursor(!s.showCursor());
        toggled(s.showCursor());
        break;
    case Part::pause:
        // In phases other than paused and recording the click does nothing.
        if (s.phase() == RecordingPhase::paused) {
            s.resume();
        } else if (s.phase() == RecordingPhase::recording) {
            s.pause();
        }
        break;
    case Part::action:
        // Every phase except ready leads to stop(), so a paused recording can be stopped without
        // resuming it.
        s.phase() == RecordingPhase::ready ? s.begin() : s.stop();
        break;
    case Part::cancel:
        // Cancelling works only before the recording begins; later clicks are ignored.
        if (s.phase() == RecordingPhase::ready) {
            s.finish(std::nullopt, true, false);
        }
        break;
    case Part::none:
        break;
    }
    update();
}

} // namespace vq::recording
