/*
 * Blurs one 8-bit channel in place, rows first and then columns: the alpha of a premultiplied ARGB
 * image, whose colour bytes stay untouched, or the single byte per pixel assumed for other
 * formats.
 */
#include "skin/BoxBlur.h"

#include <QImage>
#include <QSysInfo>

#include <algorithm>
#include <vector>

namespace vq::skin {

void boxBlur(QImage& image, int r)
{
    const int w = image.width(), h = image.height();
    const qsizetype stride = image.bytesPerLine();
    const bool argb = image.format() == QImage::Format_ARGB32_Premultiplied;
    const qsizetype step = argb ? 4 : 1;
    uchar* bits = image.bits() + (argb && QSysInfo::ByteOrder == QSysInfo::LittleEndian ? 3 : 0);
    std::vector<int> line(std::max(w, h));
    const int window = 2 * r + 1;
    auto pass = [&](int count, int length, qsizetype lineStep, qsizetype pixelStep) {
        for (int i = 0; i < count; ++i) {
            uchar* start = bits + i * lineStep;
            for (int j = 0; j < length; ++j) {
                // Copied first, because the running sum still needs source values that the writes
                // below replace.
                line[j] = start[j * pixelStep];
            }
            int sum = 0;
            for (int j = 0; j <= std::min(r, length - 1); ++j) {
                sum += line[j];
            }
            for (int j = 0; j < length; ++j) {
                start[j * pixelStep] = uchar((sum + window / 2) / window);
                const int in = j + r + 1, out = j - r;
                sum += (in < length ? line[in] : 0) - (out >= 0 ? line[out] : 0);
            }
        }
    };
    pass(h, w, stride, step);
    pass(w, h, step, stride);
}

} // namespace vq::skin
