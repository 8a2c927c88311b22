#include "platform/TextRecognizer.h"

#include <algorithm>

namespace vq::platform {

std::optional<QRectF> RecognizedTextLine::boxForRange(qsizetype start, qsizetype end) const
{
    std::optional<QRectF> united;
    for (qsizetype i = std::max<qsizetype>(start, 0); i < std::min(end, characterBoxes.size()); ++i) {
        if (const auto& box = characterBoxes[i]) {
            united = united ? united->united(*box) : *box;
        }
    }
    return united;
}

} // namespace vq::platform
