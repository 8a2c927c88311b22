/*
 * Checks what the toolbar derives from a tool's identifier: kind, size, tooltip, symbol,
 * right-click menu and accessible description. The identifier list is read during static
 * initialisation, before a test can register the sample descriptors, and so serves as the baseline
 * for the toolbar's own tables. Registration lasts beyond the test that does it, so later lookups
 * may also see the sample tools. The last test turns to menu symbols and inspects their rendered
 * pixels.
 */
#include "SampleToolButtons.h"
#include "foundation/Localized.h"
#include "skin/menu/MenuSymbols.h"
#include "skin/toolbar/SymbolRegistry.h"
#include "skin/toolbar/ToolIdentifiers.h"

#include <gtest/gtest.h>

using namespace vq;
using namespace vq::skin;
using vq::test::sampleToolButtons;

namespace {

// Every identifier of the toolbar's own tables (read before any descriptor source is added).
const QStringList kIdentifiers = knownToolIdentifiers();

} // namespace

TEST(ToolIdentifiers, KindAndSizeFollowFromTheIdentifier)
{
    struct Case {
        const char* identifier;
        ToolKind kind;
        QSizeF size;
    };
    // Kinds with their own drawing also have their own sizes, such as 65 by 32 for "maskBlack". An
    // identifier without a special kind, even an unknown one like "nonsense", falls back to a 40
    // by 40 icon.
    const Case cases[] = {
        {"maskBlack", ToolKind::maskBlack, {65, 32}},  {"maskMosaic", ToolKind::maskMosaic, {62, 32}},
        {"wmSize", ToolKind::slider, {168, 40}},       {"wmMargin", ToolKind::slider, {160, 40}},
        {"stitchGap", ToolKind::slider, {164, 40}},    {"stitchBorder", ToolKind::slider, {164, 40}},
        {"noteSize", ToolKind::stepper, {104, 40}},    {"ink", ToolKind::swatch, {40, 40}},
        {"wmColor", ToolKind::swatch, {40, 40}},       {"stitchColor", ToolKind::swatch, {40, 40}},
        {"noteColor", ToolKind::letterChip, {40, 40}}, {"done", ToolKind::done, {40, 40}},
        {"arrow", ToolKind::icon, {40, 40}},           {"nonsense", ToolKind::icon, {40, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identifier);
        EXPECT_EQ(toolKind(c.identifier), c.kind);
        EXPECT_EQ(toolButtonSize(c.identifier), c.size);
        // Ties the slider test to the kind, so the two classifications cannot drift apart.
        EXPECT_EQ(isSliderTool(c.identifier), c.kind == ToolKind::slider);
    }
}

TEST(ToolIdentifiers, EveryToolHasALocalisedTooltipAndUnknownOnesShowThemselves)
{
    // Each once, and the buttons of a kind of their own among them.
    EXPECT_EQ(QSet<QString>(kIdentifiers.cbegin(), kIdentifiers.cend()).size(), kIdentifiers.size());
    for (const QString& identifier : kIdentifiers) {
        if (toolKind(identifier) != ToolKind::icon) {
            EXPECT_TRUE(toolTooltipKey(identifier)) << qPrintable(identifier);
        }
    }
    // Guards the loops of this test against a list that has lost the specially drawn tools, as
    // they would pass over a missing identifier without notice.
    for (const char* special : {"maskBlack", "wmSize", "noteSize", "ink", "noteColor", "done"}) {
        EXPECT_TRUE(kIdentifiers.contains(QString::fromLatin1(special))) << special;
    }
    for (const QString& identifier : kIdentifiers) {
        SCOPED_TRACE(qPrintable(identifier));
        const auto key = toolTooltipKey(identifier);
        // Must stop the test on failure, because the next line dereferences the optional.
        ASSERT_TRUE(key);
        EXPECT_EQ(toolTooltip(identifier), foundation::localized(*key));
    }
    // In English every tooltip has its own text: one that still reads as its Chinese key lacks a translation.
    foundation::overrideUILanguagesForTesting(QStringList{"en"});
    for (const QString& identifier : kIdentifiers) {
        // A non-fatal check matters here: a fatal one would leave the test before the language
        // override is undone, and later tests would read English texts.
        EXPECT_NE(toolTooltip(identifier), *toolTooltipKey(identifier)) << qPrintable(identifier);
    }
    // The override is global, so it is lifted before the next comparison and for the tests that
    // follow.
    foundation::overrideUILanguagesForTesting(std::nullopt);
    EXPECT_EQ(toolTooltip("wmSize"), foundation::localized("水印大小 · 直接拖动无级缩放（双击回 100%）"));
    EXPECT_FALSE(toolTooltipKey("laser"));
    // An unknown identifier has no key and is shown as its own tooltip.
    EXPECT_EQ(toolTooltip("laser"), "laser");
}

TEST(ToolIdentifiers, EverySymbolNamedByAToolIsRegistered)
{
    int withSymbol = 0;
    for (const QString& identifier : kIdentifiers) {
        const QString symbol = toolSymbol(identifier);
        if (!symbol.isEmpty()) {
            ++withSymbol;
            EXPECT_TRUE(hasSymbol(symbol)) << qPrintable(symbol);
        }
    }
    // Without this count the test would pass even if no tool named a symbol, as the loop would
    // check nothing.
    EXPECT_GT(withSymbol, 0);
    EXPECT_EQ(toolSymbol("copy"), "doc.on.doc");
    EXPECT_EQ(toolSymbol("style"), "");
    EXPECT_EQ(toolSymbol("done"), ""); // drawn by the toolbar itself
}

TEST(ToolIdentifiers, RightClicksTapDerivedMenuIdentifiers)
{
    // Many menus are the identifier plus "Menu", but not all: "redact" and "manual" share
    // "maskStyleMenu", while "maskBlack" and "ink" lead to colour menus.
    const std::pair<const char*, const char*> cases[] = {
        {"wmLogo", "wmLogoMenu"},           {"wmText", "wmTextMenu"},       {"wmColor", "wmColorMenu"},
        {"wmMargin", "wmMarginMenu"},       {"stitchGap", "stitchGapMenu"}, {"stitchBorder", "stitchBorderMenu"},
        {"stitchColor", "stitchColorMenu"}, {"redact", "maskStyleMenu"},    {"manual", "maskStyleMenu"},
        {"maskBlack", "maskColorMenu"},     {"ink", "inkColorMenu"},        {"noteColor", "noteColorMenu"},
        {"noteSize", "noteSizeMenu"},
    };
    for (const auto& [identifier, menu] : cases) {
        EXPECT_EQ(secondaryMenuAction(identifier), QString(menu)) << identifier;
    }
    // A slider does not imply a menu: "wmSize" has none, although "wmMargin" does. The empty
    // identifier gives none as well.
    for (const char* none : {"maskMosaic", "copy", "wmSize", "done", ""}) {
        EXPECT_FALSE(secondaryMenuAction(none)) << none;
    }
}

// A unit above the toolbar describes its own buttons; the toolbar's own tables know none of them.
TEST(ToolIdentifiers, ButtonsOfAUnitAboveComeFromTheDescriptorsItAdds)
{
    EXPECT_FALSE(kIdentifiers.contains("pen"));
    test::addSampleToolButtons();
    test::addSampleToolButtons(); // a second time adds nothing
    const QStringList known = knownToolIdentifiers();
    // Added identifiers follow the toolbar's own in their source's order. Comparing the whole
    // remainder also shows that the second registration left no duplicates.
    EXPECT_EQ(known.mid(kIdentifiers.size()), sampleToolButtons().identifiers());
    EXPECT_EQ(toolTooltip("pen"), foundation::localized("画笔 · 拖动绘制 / 停顿长按规整图形"));
    EXPECT_EQ(toolSymbol("pen"), "pencil.and.scribble");
    EXPECT_EQ(secondaryMenuAction("arrow"), QString("arrowStrokeMenu"));
    // A descriptor whose menu is nullopt gives no right-click action; nothing is derived from the
    // name "note".
    EXPECT_FALSE(secondaryMenuAction("note"));
    EXPECT_EQ(toolAccessibleDescription("mosaic"), foundation::localized("拖出矩形，遮住敏感内容；可选黑色或马赛克"));
    EXPECT_EQ(toolAccessibleDescription("copy"), "");
    EXPECT_EQ(toolTooltip("laser"), "laser");
}

// Symbols the menus, the island's toasts and the shelf's card menu name: each is drawn, none
// leaves a gap.
TEST(ToolIdentifiers, SymbolsOfMenusAndToastsAreDrawn)
{
    // Has to come before the lookups, which expect the menu symbols to be registered.
    registerMenuSymbols();
    for (const char* name :
         {"xmark.circle", "checkmark.circle", "doc.richtext", "eye.fill", "eye.slash.fill", "checkmark", "xmark"}) {
        ASSERT_TRUE(hasSymbol(QString::fromLatin1(name))) << name;
        const QImage image = symbolImage(QString::fromLatin1(name), 16, Qt::black, 2);
        ASSERT_FALSE(image.isNull()) << name;
        // A non-null image can still be blank, so pixels more than about half opaque are counted.
        // Asking for over 20 of them proves that a shape was drawn without fixing its exact
        // outline.
        int inked = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                inked += qAlpha(image.pixel(x, y)) > 128;
            }
        }
        EXPECT_GT(inked, 20) << name;
    }
}
