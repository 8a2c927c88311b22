#pragma once

#include "annotations/NoteAnnotation.h"
#include "support/KeptPictures.h"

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
annotations::NoteAnnotation makeNote(const QString& text, QPointF origin, double fontSize,
                                     std::optional<QPointF> tip = std::nullopt);

} // namespace vq::test
