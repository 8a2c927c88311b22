#pragma once

#include <QFont>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;

namespace vq::shelf {

// The status pill's content: one line, or with an undo offer the undo chip at its right end
// behind a divider, the text possibly split at "⋯" around a small badge standing for the
// manage button.
struct StatusPillLook {
    QString text;
    bool showsEllipsisBadge = false;
    bool hasUndo = false;
    bool dark = false;
    bool hot = false;
    bool pressed = false;
};

QFont statusPillFont();
QFont statusPillActionFont();

// Width of a status text as the pill draws it (dot-separated, lightly tracked).
double shelfTextWidth(const QString& text, const QFont& font);

// The text before and after the first "⋯" (trimmed) when the badge is shown, else the whole text.
std::pair<QString, QString> statusParts(const StatusPillLook& look);
double undoChipWidth();

struct StatusPillLayout {
    QRectF chip;
    double dividerX = 0;
    QRectF mainRect;
    double mainWidth = 0;
    std::optional<QRectF> badge;
    QRectF secondRect;
    double secondWidth = 0;
};
// The undo layout in a pill of the given size.
StatusPillLayout statusPillLayout(const StatusPillLook& look, const QSizeF& size);
// Centre of the "⋯" badge, the source of the echo rings; none without badge, undo or room.
std::optional<QPointF> ellipsisBadgeCenter(const StatusPillLook& look, const QSizeF& size);

// (width for the available room, preferred width).
std::pair<double, double> statusPillPreferredWidth(const StatusPillLook& look, double available);

// The pill's fill, highlight, text, divider, chip and badge (its shadow is drawn by the owner,
// outside the pill's bounds).
void drawStatusPill(QPainter& painter, const StatusPillLook& look, const QSizeF& size);
void drawStatusPillShadow(QPainter& painter, const QRectF& frame, bool dark);

} // namespace vq::shelf
