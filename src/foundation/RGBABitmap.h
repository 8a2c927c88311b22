#pragma once

#include <QImage>

namespace vq::foundation {

// Size bounds of every bitmap the program makes.
inline constexpr int kMaxBitmapSide = 40'000;
inline constexpr qint64 kMaxBitmapPixels = 100'000'000;

// True when a bitmap of width x height pixels is within the bounds above.
bool isBitmapSizeAllowed(qint64 width, qint64 height);

// The one bitmap factory: a cleared, premultiplied RGBA image (bytes R, G, B, A; 4 x width bytes
// per row) of the given size. Throws PirkError("图片过大或无法分配内存") outside the bounds or
// when the memory cannot be had. Keeps no state; callable from any thread.
QImage makeRGBABitmapContext(int width, int height);

// The same bitmap left uncleared, for a caller that writes every pixel itself: a large one then
// touches its memory once, where the writing happens (possibly on several threads), in large
// pages where the system offers them. Same bounds and error.
QImage makeUnclearedRGBABitmap(int width, int height);

// The same factory for a bitmap that starts out holding a copy of contents' pixels (instead of
// cleared), converted to premultiplied RGBA; the copy is written once, not cleared first.
// Never shares pixels with contents. Same bounds and error.
QImage makeRGBABitmapContext(const QImage& contents);

} // namespace vq::foundation
