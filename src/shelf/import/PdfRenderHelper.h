#pragma once

namespace vq::shelf {

// The entry of the PDF helper process (the protocol is in PdfRenderProtocol.h). It links only
// Qt, so a document that crashes or hangs the reader takes nothing of the program with it.
int runPdfRenderHelper(int argc, char** argv);

} // namespace vq::shelf
