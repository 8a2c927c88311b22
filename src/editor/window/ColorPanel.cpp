/*
 * Lends one colour dialog, created on first use, to one owner at a time and passes its changes to
 * that owner's callback. A new claim replaces the earlier holder without telling it, while release
 * ends only the caller's own claim. An owner that is destroyed gives the panel up automatically.
 */
#include "editor/window/ColorPanel.h"

#include <QColorDialog>

#include <algorithm>
#include <cmath>

namespace vq::editor {

namespace {

quint8 channelByte(float c)
{
    // A NaN fails the comparison and gives 0 too.
    if (!(c >= 0)) {
        return 0;
    }
    // Cut to 1 before scaling, as a larger value would not fit the byte. 0.5 gives 127.5, which
    // rounds to 128.
    return quint8(std::lround(std::min(c, 1.0f) * 255));
}

} // namespace

std::optional<foundation::MaskColor> maskColorFromColor(const QColor& colour)
{
    if (!colour.isValid()) {
        return std::nullopt;
    }
    const QColor c = colour.toExtendedRgb();
    return foundation::MaskColor{channelByte(c.redF()), channelByte(c.greenF()), channelByte(c.blueF())};
}

std::optional<skin::StitchBackgroundColor> stitchBackgroundFromColor(const QColor& colour)
{
    const auto rgb = maskColorFromColor(colour);
    if (!rgb) {
        return std::nullopt;
    }
    // The alpha only decides between two cases: 0.03 gives transparent, while 0.5 gives a fully
    // opaque 255.
    if (colour.alphaF() < 0.04f) {
        return skin::StitchBackgroundColor::transparent();
    }
    return skin::StitchBackgroundColor{rgb->red, rgb->green, rgb->blue, 255};
}

ColorPanel& ColorPanel::shared()
{
    static ColorPanel* panel = new ColorPanel; // lives as long as the program
    return *panel;
}

QColorDialog* ColorPanel::dialog()
{
    if (!m_dialog) {
        m_dialog = new QColorDialog;
        m_dialog->setOption(QColorDialog::ShowAlphaChannel, false);
        m_dialog->setOption(QColorDialog::NoButtons, true);
        m_dialog->setWindowFlag(Qt::WindowStaysOnTopHint, true);
        m_dialog->setAttribute(Qt::WA_ShowWithoutActivating, true);
        connect(m_dialog, &QColorDialog::currentColorChanged, this, [this](const QColor& colour) {
            if (m_owner && m_onChange) {
                // A copy: the handler may claim or release the panel.
                auto onChange = m_onChange;
                onChange(colour);
            }
        });
    }
    return m_dialog;
}

void ColorPanel::claim(QObject* owner, ColorPanelTarget target, const QColor& colour,
                       std::function<void(const QColor&)> onChange)
{
    QColorDialog* panel = dialog();
    // Without this, the destruction of the previous owner would release the panel from the new
    // one, since the handler releases whoever m_owner names at that time.
    disconnect(m_ownerGone);
    // No changes reach anyone while the panel is set to the new colour.
    m_owner = nullptr;
    m_onChange = nullptr;
    panel->setCurrentColor(colour);
    m_owner = owner;
    m_target = target;
    m_onChange = std::move(onChange);
    m_ownerGone = connect(owner, &QObject::destroyed, this, [this] { release(m_owner); });
    panel->show();
    panel->raise();
}

void ColorPanel::release(QObject* owner)
{
    // m_owner is null while the panel is free, so a null owner has to be refused separately or it
    // would match.
    if (!owner || owner != m_owner) {
        return;
    }
    disconnect(m_ownerGone);
    m_owner = nullptr;
    m_target = ColorPanelTarget::none;
    m_onChange = nullptr;
    if (m_dialog && m_dialog->isVisible()) {
        m_dialog->hide();
    }
}

bool ColorPanel::isVisible() const
{
    // Asks the member directly, so that a mere query does not create the dialog.
    return m_dialog && m_dialog->isVisible();
}

} // namespace vq::editor
