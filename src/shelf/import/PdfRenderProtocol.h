#pragma once

#include <QtGlobal>

// What the PDF helper process ("vorquell-pdf-render <file> <page limit> <longest side>") writes
// to its standard output, all numbers little-endian:
//   document: magic "VQPD", int32 page count (at least 1)
//   then one record per page 0, 1, ... up to min(page count, page limit) - 1:
//     int32 page index, float64 width and float64 height in points (as shown, rotation applied),
//     int32 pixel width, int32 pixel height (both 0 for a page that did not render),
//     then pixel width x pixel height x 4 bytes of premultiplied RGBA, row after row.
// It exits with 0 after the last page, with kPdfHelperUnreadable when the document cannot be
// opened, is locked or has no page (writing nothing), and with kPdfHelperUsage on bad arguments.
namespace vq::shelf::pdfhelper {

inline constexpr char kProgramName[] = "vorquell-pdf-render";
inline constexpr char kMagic[4] = {'V', 'Q', 'P', 'D'};
inline constexpr int kDocumentHeaderBytes = 8;
inline constexpr int kPageHeaderBytes = 4 + 8 + 8 + 4 + 4;
inline constexpr int kUnreadable = 2;
inline constexpr int kUsage = 64;

} // namespace vq::shelf::pdfhelper
