#pragma once

#include <QDeadlineTimer>
#include <QImage>
#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>

class QProcess;

namespace vq::shelf {

// Bounds on reading one outside PDF. The reader runs in a helper process, which is killed when
// it passes them; the read then fails like any unreadable document.
struct PdfReadLimits {
    int openMs = 10'000; // to open the document and count its pages
    int pageMs = 10'000; // for each page
    qint64 memoryBytes = qint64(2) << 30; // the helper's address space
    QString helperOverride; // tests: another helper program; empty: pdfRenderHelperPath()
};
PdfReadLimits pdfReadLimits();
void setPdfReadLimits(const PdfReadLimits& limits);

// Tests: other limits while the guard lives.
class ScopedPdfReadLimits {
public:
    explicit ScopedPdfReadLimits(const PdfReadLimits& limits) : m_previous(pdfReadLimits())
    {
        setPdfReadLimits(limits);
    }
    ~ScopedPdfReadLimits() { setPdfReadLimits(m_previous); }
    ScopedPdfReadLimits(const ScopedPdfReadLimits&) = delete;
    ScopedPdfReadLimits& operator=(const ScopedPdfReadLimits&) = delete;

private:
    PdfReadLimits m_previous;
};

// The helper program for a program in programFolder: beside it, else where the install puts it
// (libexec, found by the path from bin), else, for a program inside the build tree (tests,
// benchmarks), where the build puts it. Empty when there is none.
QString locatePdfRenderHelper(const QString& programFolder);
// The helper of the running program, looked up once.
QString pdfRenderHelperPath();

struct PdfPageImage {
    int index = 0;
    QSizeF pointSize; // as shown, rotation applied
    QImage image; // premultiplied RGBA on white; null when the page did not render
};

// One outside PDF, read and rendered in the helper process: the page count first, then the
// first `limit` pages one at a time, each drawn by rasterizePdfPage at `longest`. A missing
// helper, a damaged, locked or empty document, a helper that crashes, passes a limit or writes
// anything unexpected all throw PirkError("无法读取此 PDF（可能已加密或已损坏）"). Blocking; any
// thread (one object stays on one thread).
class PdfReader {
public:
    PdfReader(const QString& path, int limit, int longest);
    ~PdfReader();
    PdfReader(const PdfReader&) = delete;
    PdfReader& operator=(const PdfReader&) = delete;

    int pageCount() const { return m_pageCount; }
    // The next of the first `limit` pages, or none after the last.
    std::optional<PdfPageImage> nextPage();

private:
    bool readExactly(char* data, qint64 size);
    [[noreturn]] void fail(const char* what);

    std::unique_ptr<QProcess> m_process;
    PdfReadLimits m_limits;
    QDeadlineTimer m_deadline;
    QString m_path;
    int m_longest = 0;
    int m_pageCount = 0;
    int m_pagesToRead = 0;
    int m_next = 0;
};

} // namespace vq::shelf
