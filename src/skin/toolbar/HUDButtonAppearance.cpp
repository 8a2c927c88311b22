/*
 * Maps a button's kind and state to the opacity of its background and border, with no stored
 * state. Disabled wins over everything and gives no fill or border; then the kind decides, and the
 * remaining kinds fall through to the general active and inactive looks.
 */
#include "skin/toolbar/HUDButtonAppearance.h"

#include "skin/toolbar/ToolIdentifiers.h"

namespace vq::skin {

HUDButtonAppearance hudButtonAppearance(const QString& identifier, const HUDButtonState& s)
{
    if (!s.enabled) {
        return {};
    }
    switch (toolKind(identifier)) {
    case ToolKind::slider:
        return {s.hot || s.draggingSlider ? 0.085 : 0.055, 0, 0};
    case ToolKind::stepper:
        return {s.hot ? 0.085 : 0.055, 0.11, 0.75};
    case ToolKind::maskBlack:
    case ToolKind::maskMosaic:
        if (s.active) {
            return {s.highlighted ? 0.24 : 0.12, 0, 0};
        }
        return {s.hot ? 0.10 : 0, 0, 0};
    case ToolKind::done:
        // Pressed outranks hover: the fill is 0.30 when pressed, 0.22 under the pointer and 0.13
        // at rest.
        return {s.highlighted ? 0.30 : (s.hot ? 0.22 : 0.13), s.highlighted ? 0.36 : 0.22, 0.9};
    default:
        break;
    }
    if (s.active) {
        return {s.highlighted ? 0.30 : 0.22, 0.28, 1.0};
    }
    return {s.highlighted ? 0.27 : (s.hot ? 0.157 : 0), 0, 0};
}

double hudButtonCornerRadius(const QString& identifier)
{
    const ToolKind kind = toolKind(identifier);
    return kind == ToolKind::maskBlack || kind == ToolKind::maskMosaic ? 8 : 10;
}

} // namespace vq::skin
