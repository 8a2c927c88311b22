/*
 * Maps the multi-item actions to their stored names and back, and to the labels people read.
 * Reading a name back searches with multiActionName(), so both directions share one table.
 */
#include "shelf/views/ShelfMultiAction.h"

#include "foundation/Localized.h"

namespace vq::shelf {

QString multiActionName(ShelfMultiAction action)
{
    switch (action) {
    case ShelfMultiAction::stitchVertical:
        return QStringLiteral("stitchVertical");
    case ShelfMultiAction::stitchHorizontal:
        return QStringLiteral("stitchHorizontal");
    case ShelfMultiAction::compare:
        return QStringLiteral("compare");
    case ShelfMultiAction::airDrop:
        return QStringLiteral("airDrop");
    }
    // Reached only by a value outside the enum, such as one cast from a number.
    return {};
}

// The match is exact and case-sensitive: "Compare" gives nullopt, as does an empty name. A new
// action is found only once it is in kMultiActions too.
std::optional<ShelfMultiAction> multiActionFromName(const QString& name)
{
    for (const ShelfMultiAction action : kMultiActions) {
        if (multiActionName(action) == name) {
            return action;
        }
    }
    return std::nullopt;
}

QString multiActionLabel(ShelfMultiAction action)
{
    switch (action) {
    case ShelfMultiAction::stitchVertical:
        return foundation::localized(QStringLiteral("竖向拼图"));
    case ShelfMultiAction::stitchHorizontal:
        return foundation::localized(QStringLiteral("横向拼图"));
    case ShelfMultiAction::compare:
        return foundation::localized(QStringLiteral("同步对比"));
    case ShelfMultiAction::airDrop:
        return foundation::localized(QStringLiteral("隔空投送"));
    }
    return {};
}

} // namespace vq::shelf
