#pragma once

#include "skin/StyledText.h"

#include <optional>

namespace vq::skin {

// The separator of the parts of an interface text: space, middle dot, space.
inline const QString kDotSeparator = QStringLiteral(" \u00B7 ");

// A hint text whose parts, joined by " · ", are separated by a smaller, dimmer middle dot.
// The parts keep the given font (with `kerning`) and colour; `dark` picks the separator colour.
StyledText dotSeparatedAttributedText(const QString& text, const QFont& font, const QColor& color, bool dark,
                                      std::optional<ParagraphStyle> paragraph, double kerning, double separatorKerning);

} // namespace vq::skin
