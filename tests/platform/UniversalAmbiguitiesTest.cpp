// The program's own loading of Tesseract's look-alike table is the one the library calls: were the
// symbol not exported, or bound inside the library, engines would be made three times slower
// without any other sign.
#include "TextFixtureSupport.h"
#include "platform/TesseractTextRecognizer.h"
#include "platform/UniversalAmbiguities.h"

#include <gtest/gtest.h>

using namespace vq;

TEST(UniversalAmbiguities, EnginesSkipTheLookAlikeTableAndStillRead)
{
    const QImage image = renderTextLines(QSize(700, 120), {"Order 31415 shipped", "Phone 138 1234 5678"}, {},
                                         {latinFont(28)}, 20, 48, nullptr);
    const qsizetype before = platform::universalAmbiguityTablesSkipped();
    platform::TesseractTextRecognizer recognizer;
    const QList<platform::RecognizedTextLine> lines =
        recognizer.recognize(image, {QStringLiteral("zh-Hans"), QStringLiteral("en-US")}, {});
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].text, QStringLiteral("Order 31415 shipped"));
    // One table per language of the engine.
    EXPECT_GE(platform::universalAmbiguityTablesSkipped() - before, 2);
}
