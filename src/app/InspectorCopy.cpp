/*
 * Turns a press on one of the inspector's tiles into clipboard text. The first function works out
 * the text from the inspector's data alone; the second feeds it the island's current slot, writes
 * the result as UTF-8 plain text and marks the tile only once the write has succeeded. A closed
 * inspector or a tile without a value ends quietly, with no sound and no change.
 */
#include "app/InspectorCopy.h"

#include "app/AppLog.h"
#include "foundation/AppFeedback.h"
#include "inspection/MeasurementText.h"
#include "island/IslandController.h"
#include "platform/Clipboard.h"
#include "platform/Services.h"

namespace vq::app {

using island::IslandInspectorCopyTarget;

std::optional<QString> inspectorCopyText(const island::IslandInspectorData& data, IslandInspectorCopyTarget target)
{
    // The colour targets are settled inside the switch; the other three break out of it to share
    // the one check for a measurement.
    switch (target) {
    case IslandInspectorCopyTarget::colorHex:
    case IslandInspectorCopyTarget::colorRGB:
    case IslandInspectorCopyTarget::colorHSL:
        if (data.colors.isEmpty()) {
            return std::nullopt;
        }
        // The cast goes by number, so the three colour targets must keep the same values as their
        // ColorCopyFormat counterparts; reordering either enum would copy the wrong format.
        return colorText(data.selectedColor(), static_cast<inspection::ColorCopyFormat>(static_cast<int>(target)));
    case IslandInspectorCopyTarget::pixelSize:
    case IslandInspectorCopyTarget::logicalSize:
    case IslandInspectorCopyTarget::diagonal:
        break;
    }
    if (!data.measurement) {
        return std::nullopt;
    }
    const island::IslandMeasurement& m = *data.measurement;
    if (target == IslandInspectorCopyTarget::pixelSize) {
        return island::pixelSizeText(m.widthPx, m.heightPx);
    }
    if (target == IslandInspectorCopyTarget::logicalSize) {
        return island::logicalSizeText(m.widthPx, m.heightPx, m.scale);
    }
    return inspection::measurementClipboardText(m.widthPx, m.heightPx, m.diagonalPx);
}

void copyInspectorValue(island::IslandController& island, IslandInspectorCopyTarget target)
{
    const auto& slot = island.inspectorState();
    if (!slot) {
        return;
    }
    const std::optional<QString> text = inspectorCopyText(slot->state, target);
    if (!text) {
        return;
    }
    // No clear beforehand: a refused write leaves what the clipboard held.
    if (!platform::service<platform::Clipboard>().write(QStringLiteral("text/plain"), text->toUtf8())) {
        qCWarning(lcApp) << "inspector value not copied: the clipboard refused";
        foundation::AppFeedback::shared().play(foundation::FeedbackEvent::failure);
        return;
    }
    qCInfo(lcApp) << "inspector value copied:" << *text;
    foundation::AppFeedback::shared().play(foundation::FeedbackEvent::copy);
    island.setInspectorCopied(target);
}

} // namespace vq::app
