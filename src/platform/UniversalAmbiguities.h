#pragma once

#include <QtGlobal>

namespace vq::platform {

// How many times this process's recognition engines skipped loading Tesseract's built-in table of
// look-alike characters (its "universal ambiguities"), which only the legacy engine reads. The
// program takes the library's loading of it over (UniversalAmbiguities.cpp); 0 once engines were
// made means the library's own loading ran.
qsizetype universalAmbiguityTablesSkipped();

} // namespace vq::platform
