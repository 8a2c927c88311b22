#pragma once

#include "annotations/NoteAnnotation.h"

namespace vq::annotations {

// The base font size of notes on an image: its shorter side / 20, kept within 14...64 pixels.
double noteBaseFontSize(double width, double height);

// A size factor as notes accept it: within 0.22...2.6; a non-finite one counts as 1.
double clampNoteFontScale(double scale);

// The font size of a new note on a width x height image at a size factor: the base size itself
// at factor 1; otherwise base x factor rounded, no smaller than max(10, 0.22 x base) and no
// larger than the bubble can take on the image (at most 140); the smallest size wins a conflict.
double noteFontSize(double width, double height, double scale);

// One step larger (direction > 0) or smaller (< 0) from size current: by max(2, 14 %), kept
// between max(10, 0.22 x base) and min(2.6 x base, what fits the image, at most 140).
double steppedNoteFontSize(double current, int direction, double width, double height);

// The size factor a font size stands for on the image (size / base, clamped).
double noteFontScaleForSize(double size, double width, double height);

// Whether the note's bubble is taller than the image allows (its height minus 6); images of 16
// pixels or less never refuse.
bool noteTooTallForImage(const NoteAnnotation& note, double width, double height);

// The note shrunk in steps of 2 pixels while its bubble is too tall and its size above 10; the
// result may stay too tall. Its origin becomes the origin of its body rectangle.
NoteAnnotation shrunkToFit(NoteAnnotation note, double width, double height);

} // namespace vq::annotations
