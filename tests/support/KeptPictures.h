#pragma once

#include <QImage>
#include <QString>

namespace vq::test {

// Writes an image for a person to look at into $VORQUELL_RENDER_DIR when that is set, else into
// the test run's private home, which goes with the run: a test never writes into the build or
// source tree. A picture that cannot be written fails the test.
void keepRendered(const QImage& image, const QString& name);

} // namespace vq::test
