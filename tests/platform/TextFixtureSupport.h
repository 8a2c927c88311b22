#pragma once

#include <QFont>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

// Images of text rendered by the tests, with where each line and chosen part of it landed.
struct RenderedLine {
    QString text;
    QRect box; // the line's ink box
    QRect partBox; // the box of `part` within it, when one was asked for
};

// Fonts from the system packages, loaded once: DejaVu Sans for Latin, Noto Sans CJK for CJK.
QFont latinFont(int pixelSize);
QFont cjkFont(int pixelSize);

// Draws lines top to bottom on white at x = 40, one every `spacing` pixels from `top`.
// parts[i], when not empty, is a substring of lines[i] whose box is reported.
QImage renderTextLines(QSize size, const QList<QString>& lines, const QList<QString>& parts, const QList<QFont>& fonts,
                       int top, int spacing, QList<RenderedLine>* rendered);
