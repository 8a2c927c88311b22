#pragma once

#include "skin/OverlayPromptTokens.h"

#include <QFont>
#include <QList>

namespace vq::skin::prompt {

// Fonts and distances of a prompt row at one font size, regular or compact.
struct Metrics {
    Metrics(bool compact, double fontSize);

    bool compact;
    QFont primaryFont;
    QFont primaryKeyFont;
    QFont secondaryFont;
    QFont secondaryKeyFont;
    QFont separatorFont;
    double primaryKeyPadding, primaryKeyMinWidth, primaryKeyHeight, primaryKeyRadius;
    double secondaryKeyPadding, secondaryKeyMinWidth, secondaryKeyHeight, secondaryKeyRadius;
    double tokenGap, separatorGap, firstSegmentGap, segmentGap, horizontalPadding;
};

// How a segment reads: the main instruction, a secondary hint, or the dimmest Esc hint.
enum class SegmentStyle { primary = 0, secondary = 1, escape = 2 };
SegmentStyle segmentStyle(const QList<Segment>& segments, qsizetype index);

// What each placed piece is drawn as; the colours of a role depend on the look.
enum class Role {
    primaryKey,
    secondaryKey,
    escapeKey, // key caps
    primaryText,
    tailText,
    secondaryText,
    escapeText, // text runs
    separator, // the "/" between keys
    divider, // the hairline after the first segment
};

// One piece of the row, x measured from the row's start. For key caps, width is the cap's and
// text its label; for a divider, x is where the hairline stands (before rounding).
struct PlacedItem {
    Role role;
    double x = 0;
    double width = 0;
    QString text;
    QFont font; // with the run's kerning

    bool isKeyCap() const { return role == Role::primaryKey || role == Role::secondaryKey || role == Role::escapeKey; }
};

struct PromptRow {
    QList<PlacedItem> items;
    double width = 0; // content width, rounded up
};

// Places the tokens of the segments with the metrics: widths, gaps and roles.
PromptRow layoutRow(const QList<Segment>& segments, const Metrics& metrics);

// The content width of the segments with the metrics.
inline double measure(const QList<Segment>& segments, const Metrics& metrics)
{
    return layoutRow(segments, metrics).width;
}

// The width a capsule needs for the text: the regular row when it fits the maximum (never
// below 72), else the compact row, at most the maximum.
double preferredWidth(const QString& text, double fontSize, double maximumWidth);

} // namespace vq::skin::prompt
