#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace vq::shelf::test {

struct PdfPage {
    int width = 612; // points
    int height = 792;
    int rotate = 0; // degrees
};

// A small valid PDF whose pages each draw a filled rectangle in their lower-left quarter.
QByteArray minimalPdf(const QList<PdfPage>& pages);
// The same with an encryption dictionary whose password check no empty password passes.
QByteArray lockedPdf();
void writeBytes(const QString& path, const QByteArray& bytes);

} // namespace vq::shelf::test
