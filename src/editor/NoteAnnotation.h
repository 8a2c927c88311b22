#pragma once

#include <QColor>
#include <QPointF>
#include <QString>
#include <QUuid>

#include <optional>

namespace vq {

// A note callout as the editing state keeps it. The notes unit owns its layout and drawing;
// the state only stores, compares and hands notes to the render pass.
struct NoteAnnotation {
    QUuid id;
    QString text;
    QPointF origin;          // the bubble's top-left corner, image pixels
    double fontSize = 0;
    QColor leaderColor;
    QColor textColor;
    std::optional<QPointF> tip;

    bool operator==(const NoteAnnotation&) const = default;
};

} // namespace vq
