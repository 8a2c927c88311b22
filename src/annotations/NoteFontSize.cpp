/*
 * Chooses font sizes for notes from the image's dimensions. A base size comes from the shorter
 * side; factors multiply it, steps move from a current size, and both results are held between a
 * smallest size and what the image can take. Fitting an existing note instead measures its bubble
 * again after each reduction.
 */
#include "annotations/NoteFontSize.h"

#include <algorithm>
#include <cmath>

namespace vq::annotations {

double noteBaseFontSize(double width, double height)
{
    return std::clamp(std::min(width, height) / 20.0, 14.0, 64.0);
}

double clampNoteFontScale(double scale)
{
    return std::isfinite(scale) ? std::clamp(scale, 0.22, 2.6) : 1.0;
}

namespace {

double minimumSize(double base)
{
    // The second term matters only for large bases: 64 gives 14, while a base of 40 gives 9 and so
    // 10.
    return std::max(10.0, double(std::lround(0.22 * base)));
}

} // namespace

double noteFontSize(double width, double height, double scale)
{
    const double base = noteBaseFontSize(width, height);
    // Factor 1 skips the rounding: a shorter side of 810 gives 40.5.
    if (std::abs(scale - 1) < 0.001) {
        return base;
    }
    // On a 100 x 60 image the height decides: floor(40 / 2.2) = 18, so factor 2 on base 14 gives
    // 18 instead of 28.
    double maximum = std::floor(std::min((width - 16) / 2, (height - 20) / 2.2));
    maximum = std::max(std::min(maximum, 140.0), 10.0);
    const double sized = double(std::lround(base * clampNoteFontScale(scale)));
    return std::max(minimumSize(base), std::min(sized, maximum));
}

double steppedNoteFontSize(double current, int direction, double width, double height)
{
    const double base = noteBaseFontSize(width, height);
    // Steps depend on the current size, so up and down need not cancel: 30 goes up by 4 to 34,
    // which goes down by 5 to 29.
    double step = std::max(2.0, double(std::lround(0.14 * current)));
    if (direction < 0) {
        step = -step;
    }
    const double fitMax = std::clamp(std::floor(std::min((width - 16) * 0.5, (height - 20) / 2.2)), 10.0, 140.0);
    const double maxSize = std::min(double(std::lround(2.6 * base)), fitMax);
    return std::max(minimumSize(base), std::min(double(std::lround(current + step)), maxSize));
}

double noteFontScaleForSize(double size, double width, double height)
{
    return clampNoteFontScale(size / noteBaseFontSize(width, height));
}

bool noteTooTallForImage(const NoteAnnotation& note, double width, double height)
{
    return height > 16 && note.bubbleSize(width).height() > height - 6;
}

NoteAnnotation shrunkToFit(NoteAnnotation note, double width, double height)
{
    if (noteTooTallForImage(note, width, height)) {
        while (note.fontSize > 10) {
            note.fontSize -= 2;
            if (!noteTooTallForImage(note, width, height)) {
                break;
            }
        }
    }
    // Taken once the size is settled, and also when nothing was shrunk.
    note.origin = note.bodyRect(QSizeF(width, height)).topLeft();
    return note;
}

} // namespace vq::annotations
