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

// The undo echo: two rings in the brand's colours that burst out of the "⋯" badge, one after the
// other, growing to nearly twice the badge and fading. elapsed is the time since the burst began.
void drawUndoEcho(QPainter& painter, QPointF centre, double elapsed);
// The burst's length: after it nothing is drawn.
inline constexpr double kUndoEchoDuration = 0.92 + 1.68;
// Half the side of the square the rings can reach around the badge centre.
inline constexpr double kUndoEchoReach = 10.5 * 1.94 + 1;

} // namespace vq::shelf
