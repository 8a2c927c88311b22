#pragma once

#include "shelf/store/FilmRecord.h"
#include "shelf/views/TextMeasure.h"

#include <QColor>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;

namespace vq::shelf {

// One laid-out badge along the bottom of a card's film: tall image, duration, edited,
// compared, saved.
struct StatusBadge {
    QString text;
    QRectF rect;
    std::optional<QString> symbolName;
    std::optional<QColor> symbolTint;
    QColor textColor;
    bool isDurationPill = false;
};

struct StatusBadgeInputs {
    FilmRecord record;
    QRectF film; // the card's thumbnail rect
    bool dark = false;
    bool showsComparisonNumber = false; // the numbered circle keeps badges 26 pt below the top
};

// The font badges are measured with (they are drawn in the regular weight of the same size).
QFont badgeMeasureFont();

// The badges a card shows, in drawing order, laid out in rows growing up from the film's
// bottom-left corner; those that find no room are left out with every one after them.
QList<StatusBadge> layOutStatusBadges(const StatusBadgeInputs& inputs, const TextMeasure& measure);

void drawStatusBadge(QPainter& painter, const StatusBadge& badge, bool dark);

} // namespace vq::shelf
