#pragma once

#include <QImage>
#include <QList>
#include <QSizeF>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <optional>

namespace vq::shelf {

// One film of a stacked drag from the handle.
struct StackDragItem {
    QUuid id;
    QUrl fileURL;
    bool offersImageData = false;
    QImage thumbnail;
    std::function<QImage()> loadImage; // the full image, when the film has one
};

// The picture of a stacked drag: always 168 x 136 pt; no image when no bitmap could be made.
struct StackDragImage {
    QSizeF size{168, 136};
    QImage image; // device pixels, device pixel ratio set to the scale
};

// The size a card of the stack takes for a picture of the given size (none: no picture):
// fitted into 112 x 86 pt, at least 28 x 24 pt; 112 x 84 without a picture.
QSizeF stackCardSize(std::optional<QSizeF> pictureSize);
// The part of a full image a stack card shows: its top 0.8 x width rows when it is taller than
// 1.9 x its width, else all of it.
QImage stackCardPicture(const QImage& image);

// Up to three films as small white-framed cards, turned and offset against each other, the top
// one outlined with the teal-blue-violet gradient when more than one film is dragged. Drawn at
// the given scale (none: the main screen's), at least 2.
StackDragImage renderStackDragImage(const QList<StackDragItem>& items, std::optional<double> scale);

} // namespace vq::shelf
