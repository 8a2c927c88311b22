/*
 * Builds small PDF files as plain bytes for tests, without a PDF library. pageObjects() makes the
 * object bodies and assemble() wraps them in header, cross-reference table and trailer. An
 * object's number is its list position plus one, so reordering the list would break the references
 * between objects.
 */
#include "PdfFixture.h"

#include <QFile>

namespace vq::shelf::test {

namespace {

QByteArray assemble(const QList<QByteArray>& objects, const QByteArray& trailerExtra)
{
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, so it points at the start of "1 0 obj"; the first
        // offset is 9, the length of the header line.
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets) {
        // The format wants entries of exactly 20 bytes: offset 9 becomes "0000000009", and the
        // tail adds ten more, including the space before the newline.
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    }
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R " + trailerExtra
        + ">>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

QList<QByteArray> pageObjects(const QList<PdfPage>& pages)
{
    // 1: catalog, 2: page tree, then a page and its content stream for each page.
    QList<QByteArray> objects = {"<< /Type /Catalog /Pages 2 0 R >>", {}};
    QByteArray kids;
    for (int i = 0; i < pages.size(); ++i) {
        const PdfPage& page = pages[i];
        // Page 0 gets object 3 and content 4, page 1 gets 5 and 6.
        const int pageObject = 3 + 2 * i;
        kids += QByteArray::number(pageObject) + " 0 R ";
        const QByteArray content =
            "0 0 0 rg 0 0 " + QByteArray::number(page.width / 2) + " " + QByteArray::number(page.height / 2) + " re f";
        objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + QByteArray::number(page.width) + " "
                       + QByteArray::number(page.height) + "] /Rotate " + QByteArray::number(page.rotate)
                       + " /Contents " + QByteArray::number(pageObject + 1) + " 0 R >>");
        objects.append("<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream");
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages.size()) + " >>";
    return objects;
}

} // namespace

QByteArray minimalPdf(const QList<PdfPage>& pages)
{
    return assemble(pageObjects(pages), {});
}

QByteArray lockedPdf()
{
    // One page makes four objects, so the dictionary appended next is object 5 and /Encrypt names
    // "5 0 R".
    QList<QByteArray> objects = pageObjects({PdfPage{}});
    objects.append("<< /Filter /Standard /V 1 /R 2 /Length 40 /P -4 /O <" + QByteArray(64, 'a') + "> /U <"
                   + QByteArray(64, 'b') + "> >>");
    const QByteArray id = "<0123456789abcdef0123456789abcdef>";
    return assemble(objects, "/Encrypt " + QByteArray::number(objects.size()) + " 0 R /ID [" + id + " " + id + "] ");
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(bytes);
    }
}

} // namespace vq::shelf::test
