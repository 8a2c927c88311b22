/*
 * Paints a checkable button as a track with a knob at either end. A user's toggle passes through
 * nextCheckState, which flips the state, updates the accessible value and then calls invoke; setOn
 * changes the same state without calling it, so a program update does not come back as a user
 * action.
 */
#include "skin/menu/MenuToggleSwitch.h"

#include "foundation/ColorAlpha.h"
#include "skin/Palette.h"
#include "skin/RoundedRectPath.h"
#include "skin/SoftShadow.h"

#include <QPainter>

namespace vq::skin {

MenuToggleSwitch::MenuToggleSwitch(bool isOn, const QString& help, bool light, QWidget* parent)
    : QAbstractButton(parent), m_light(light)
{
    setCheckable(true);
    setChecked(isOn);
    setFocusPolicy(Qt::TabFocus);
    setToolTip(help);
    setAccessibleDescription(help);
    updateAccessibleValue();
}

void MenuToggleSwitch::setOn(bool on)
{
    if (isChecked() != on) {
        setChecked(on);
    }
    updateAccessibleValue();
    update();
}

void MenuToggleSwitch::nextCheckState()
{
    // The base class flips the state first, so invoke already sees the new value.
    QAbstractButton::nextCheckState();
    updateAccessibleValue();
    update();
    if (invoke) {
        // The copy keeps the callable alive if it replaces or clears invoke while running.
        auto keep = invoke;
        keep();
    }
}

void MenuToggleSwitch::updateAccessibleValue()
{
    setProperty("accessibleValue", isChecked() ? QStringLiteral("on") : QStringLiteral("off"));
}

QColor MenuToggleSwitch::accentColor(double alpha)
{
    return foundation::withAlpha(paletteAccentBlue(), alpha);
}

void MenuToggleSwitch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double W = width();
    const double H = height();
    const bool enabled = isEnabled();
    const bool pressed = isDown() && enabled;
    // The 3 points at each side leave room for the focus ring, which reaches 2.5 beyond the track:
    // 2 of offset and half its pen.
    const QRectF track(3, (H - 18) / 2, W - 6, 18);
    const QPainterPath trackPath = continuousRoundedRectPath(track, 9);
    auto outline = [&](double inset, double radius, double width, QColor colour) {
        p.setPen(QPen(colour, width));
        // Callers pass a radius of 9 minus the inset, which keeps the outline parallel to the
        // track's edge.
        p.setBrush(Qt::NoBrush);
        p.drawPath(continuousRoundedRectPath(track.adjusted(inset, inset, -inset, -inset), radius));
    };
    if (isChecked()) {
        p.fillPath(trackPath, accentColor(enabled ? 1 : 0.45));
        if (pressed) {
            p.fillPath(trackPath, QColor(0, 0, 0, 31));
        }
        outline(0.35, 8.65, 0.65,
                m_light ? foundation::withAlpha(Qt::black, enabled ? 0.08 : 0.04)
                        : foundation::withAlpha(Qt::white, enabled ? 0.14 : 0.06));
    } else {
        p.fillPath(trackPath,
                   foundation::withAlpha(m_light ? QColor(214, 216, 220) : QColor(48, 50, 56), enabled ? 1 : 0.45));
        if (pressed) {
            p.fillPath(trackPath,
                       m_light ? foundation::withAlpha(Qt::black, 0.06) : foundation::withAlpha(Qt::white, 0.08));
        }
        outline(0.4, 8.6, 0.75,
                m_light ? foundation::withAlpha(Qt::black, enabled ? 0.1 : 0.04)
                        : foundation::withAlpha(Qt::white, enabled ? 0.14 : 0.06));
    }
    const double knobWidth = pressed ? 15.5 : 14;
    // The knob is anchored at its own end, so the extra 1.5 of a press grows towards the middle.
    // In a 40 wide switch the track ends at 37: the knob starts at 21 when on, 19.5 when pressed,
    // and at 5 when off.
    const double x = isChecked() ? track.right() - 2 - knobWidth : track.left() + 2;
    const QRectF knob(x, track.top() + 2, knobWidth, 14);
    const QPainterPath knobPath = continuousRoundedRectPath(knob, 7);
    // Drawn before the knob, whose fill then covers the shadow's inner part.
    drawSoftShadow(p, knobPath, isChecked() ? 2.2 : 1.8, QPointF(0, 0.6),
                   foundation::withAlpha(Qt::black, isChecked() ? 0.26 : 0.22));
    p.fillPath(knobPath, foundation::withAlpha(Qt::white, enabled ? 1 : 0.55));
    if (hasFocus()) {
        p.setPen(QPen(accentColor(m_light ? 0.65 : 0.75), 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(continuousRoundedRectPath(track.adjusted(-2, -2, 2, 2), 11));
    }
}

} // namespace vq::skin
