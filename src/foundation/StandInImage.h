#pragma once

#include <QImage>
#include <QSize>

namespace vq::foundation {

// A transparent image of size that costs no memory until written: its pixels are fresh
// anonymous pages mapped read-only, so the first write detaches a private copy. It stands for
// an image still being decoded wherever only the size counts. Null when size is empty or the
// mapping fails. Any thread.
QImage standInImage(QSize size);

// Whether image is one made by standInImage and never written (a copy that was written is a
// real image). Nothing should scale or draw a stand-in: its pixels say nothing, and reading all
// of them costs time and memory. Any thread.
bool isStandInImage(const QImage& image);

} // namespace vq::foundation
