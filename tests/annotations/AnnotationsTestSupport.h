#pragma once

#include "annotations/NoteAnnotation.h"

#include <QImage>
#include <QString>

#include <gtest/gtest.h>

namespace vq::test {

// Pins the interface font and empties the note layout cache, so sizes do not depend on the
// desktop's font or on earlier tests.
class AnnotationsTest : public ::testing::Test {
protected:
    void SetUp() override;
};

// A note with the usual colours: white text, a blue leader.
NoteAnnotation makeNote(const QString& text, QPointF origin, double fontSize, std::optional<QPointF> tip = std::nullopt);

// Writes an image for a person to look at into $VORQUELL_RENDER_DIR when that is set, else into
// the test run's private home, which goes with the run.
void keepRendered(const QImage& image, const QString& name);

} // namespace vq::test
