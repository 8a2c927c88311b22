#pragma once

// Images of text for the recognition benchmarks, rendered here with the system's fonts, with the
// text and the box of every line drawn.

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

struct DrawnLine {
    QString text;
    QRect box; // where the line was drawn, with some room around its ink
    QString group; // what the line stands for in the tables ("Chinese dark 28 px", ...)
};

struct TextPage {
    QString name;
    QImage image;
    QList<DrawnLine> lines;
};

// A 1920x1080 screenshot of a mail and an order list: a bar, Latin lines on the left and Chinese
// lines on the right, three times over.
TextPage ocrScreenshot();

// The fixed set of rendered lines: one page for each look (light, dark) and size (14, 20 and
// 28 px), each with the same English and Chinese lines in several fonts.
QList<TextPage> ocrLinePages();
