#pragma once

#include <QImage>
#include <QList>

#include <functional>

namespace vq::comparison {

// Reads the count images of a comparison at once, read(i) on the thread pool (and the calling
// thread), so opening waits for the slowest file rather than for all of them in turn. read must
// not throw; a null image stands for one that could not be read. Any thread.
QList<QImage> readComparedImages(int count, const std::function<QImage(int)>& read);

// Makes image's reduced copy for the panes' fitted view here, beside its decoding, so the main
// thread only puts the decoded images in place; returns image. Any thread.
QImage withReducedCopy(QImage image);

} // namespace vq::comparison
