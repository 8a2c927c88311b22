/*
 * Splits a text at each separator and rebuilds it as styled runs, with three runs of their own
 * where each separator stood.
 */
#include "skin/DotSeparatedText.h"

#include "skin/Fonts.h"

#include <algorithm>

namespace vq::skin {

StyledText dotSeparatedAttributedText(const QString& text, const QFont& font, const QColor& color, bool dark,
                                      std::optional<ParagraphStyle> paragraph, double kerning, double separatorKerning)
{
    const QFont base = withKerning(font, kerning);
    StyledText result;
    result.paragraph = paragraph;
    if (!text.contains(kDotSeparator)) {
        result.append({text, base, color});
        return result;
    }
    const QColor separatorColour =
        dark ? QColor::fromRgbF(1, 1, 1, 0.3f) : QColor::fromRgbF(0x48 / 255.f, 0x56 / 255.f, 0x6C / 255.f, 0.32f);
    const double points = fontPoints(font);
    // At a text size of 12 the dot asks for 10.5, which interfaceFont rounds to 11, and the gap
    // asks for 11; small texts stop shrinking at 8.5, which becomes 9.
    const QFont dotFont = interfaceFont(std::max(points - 1.5, 8.5), QFont::Bold, separatorKerning);
    const QFont gapFont = interfaceFont(std::max(points - 1.0, 8.5), QFont::Normal);
    const QStringList parts = text.split(kDotSeparator);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            // The no-break space ties the dot to the part before it; the ordinary space after the
            // dot is where a line may break.
            result.append({QStringLiteral("\u00A0"), withKerning(gapFont, separatorKerning), separatorColour});
            result.append({QStringLiteral("\u00B7"), dotFont, separatorColour, 0.35});
            result.append({QStringLiteral(" "), gapFont, separatorColour});
        }
        result.append({parts[i], base, color});
    }
    return result;
}

} // namespace vq::skin
