#pragma once

#include "foundation/MaskColor.h"
#include "skin/toolbar/StitchBackgroundColor.h"

#include <QColor>
#include <QObject>

#include <functional>
#include <optional>

class QColorDialog;

namespace vq::editor {

// Which setting the shared colour panel edits.
enum class ColorPanelTarget : quint8 { none = 0, watermark = 1, mask = 2, ink = 3, noteText = 4, stitchBackground = 5 };

// A panel colour as a mask colour: each sRGB channel round(min(c, 1) x 255) when c >= 0, else 0
// (extended-range colours are cut to the byte range); alpha ignored. None for an invalid colour.
std::optional<foundation::MaskColor> maskColorFromColor(const QColor& colour);
// As a stitch background: transparent below alpha 0.04, else the channels as above, opaque.
std::optional<skin::StitchBackgroundColor> stitchBackgroundFromColor(const QColor& colour);

// The program's one colour panel (Qt's colour dialog, without alpha), shared by every editor:
// one owner at a time claims it with a target and receives every colour change at once, with
// no confirm step; claiming it again switches the target. Main thread.
class ColorPanel : public QObject {
    Q_OBJECT
public:
    static ColorPanel& shared();

    // Shows the panel without taking the focus, set to colour; changes go to onChange, held
    // while owner lives.
    void claim(QObject* owner, ColorPanelTarget target, const QColor& colour,
               std::function<void(const QColor&)> onChange);
    // Gives the panel up when owner holds it: no more changes, and the panel is hidden.
    void release(QObject* owner);
    ColorPanelTarget target() const { return m_target; }
    QObject* owner() const { return m_owner; }
    bool isVisible() const;
    // The dialog itself (tests pick colours through it).
    QColorDialog* dialog();

private:
    ColorPanel() = default;

    QColorDialog* m_dialog = nullptr;
    QObject* m_owner = nullptr;
    ColorPanelTarget m_target = ColorPanelTarget::none;
    std::function<void(const QColor&)> m_onChange;
    QMetaObject::Connection m_ownerGone;
};

} // namespace vq::editor
