#pragma once

#include <QImage>
#include <QSize>

namespace vq {

// A transparent image of size that costs no memory until written: its pixels are fresh
// anonymous pages mapped read-only, so the first write detaches a private copy. It stands for
// an image still being decoded wherever only the size counts. Null when size is empty or the
// mapping fails. Any thread.
QImage standInImage(QSize size);

} // namespace vq
