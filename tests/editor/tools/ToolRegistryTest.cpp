// The tools' registry: every tool once, found by its toolbar button and its stroke menu, and
// its buttons described to the toolbar with translated titles and drawable symbols.
#include "editor/tools/ShapeTool.h"
#include "editor/tools/ToolRegistry.h"
#include "foundation/Localized.h"
#include "skin/toolbar/CustomToolIcons.h"
#include "skin/toolbar/SymbolRegistry.h"
#include "skin/toolbar/ToolIdentifiers.h"

#include <gtest/gtest.h>

using namespace vq;
using namespace vq::editor;

// Checks the table that ties tool ids, toolbar buttons and stroke menus together, and the
// toolbar's view of it. Tools are looked up by id, by button and by stroke menu, and each answer
// must lead back to the expected entry. The toolbar part first has to call describeToolButtons(),
// then compares what the skin functions return with the descriptors, under a forced English
// interface.
TEST(ToolRegistry, EveryToolOnceAndFoundByItsButtonAndStrokeMenu)
{
    const ToolRegistry& registry = toolRegistry();
    // Counts on the enumeration running from 0 with stitch as its last value; a tool added after
    // stitch changes the expected size.
    ASSERT_EQ(registry.tools().size(), int(ToolId::stitch) + 1);
    // Together with the count this rules out duplicates: if two tools shared an id, the lookup
    // could return only one of them and the other would fail.
    for (const Tool* tool : registry.tools()) {
        EXPECT_EQ(&registry.tool(tool->id()), tool) << tool->descriptor().logName.toStdString();
    }
    // The last two rows must find nothing: "copy" is a button without a tool, and an empty id must
    // not match a tool that has no button.
    const struct {
        const char* button;
        std::optional<ToolId> tool;
    } buttons[] = {
        {"arrow", ToolId::arrow},
        {"rect", ToolId::box},
        {"pen", ToolId::pen},
        {"note", ToolId::note},
        {"mosaic", ToolId::solidMask}, // the one mask button; the style picks the mask
        {"picker", ToolId::picker},
        {"text", ToolId::textSelection},
        {"ruler", ToolId::ruler},
        {"copy", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : buttons) {
        const Tool* found = registry.byToolbarId(c.button);
        EXPECT_EQ(found ? std::optional(found->id()) : std::nullopt, c.tool) << c.button;
    }
    EXPECT_EQ(maskTool(true), ToolId::mosaicMask);
    EXPECT_EQ(maskTool(false), ToolId::solidMask);

    QList<ToolId> stroked;
    for (const Tool* tool : registry.tools()) {
        if (tool->hasStrokeScale()) {
            stroked.append(tool->id());
            EXPECT_EQ(registry.byStrokeMenuId(tool->descriptor().menuId), tool);
            EXPECT_TRUE(registry.shapeTool(tool->id()));
        }
    }
    // The order matters as well, since the list is gathered in registry order.
    EXPECT_EQ(stroked, (QList<ToolId>{ToolId::arrow, ToolId::box, ToolId::pen}));
    EXPECT_FALSE(registry.byStrokeMenuId("maskStyleMenu")) << "the mask's menu is no stroke menu";
    EXPECT_FALSE(registry.shapeTool(ToolId::solidMask));
}

TEST(ToolRegistry, TheToolbarShowsEachToolButtonAsTheRegistryDescribesIt)
{
    describeToolButtons();
    foundation::overrideUILanguagesForTesting(QStringList{"en"});
    for (const Tool* tool : toolRegistry().tools()) {
        const ToolDescriptor& d = tool->descriptor();
        if (d.toolbarId.isEmpty()) {
            continue;
        }
        SCOPED_TRACE(d.logName.toStdString());
        ASSERT_FALSE(d.titleKey.isEmpty());
        // A missing translation shows as the key coming back unchanged.
        EXPECT_NE(foundation::localized(d.titleKey), d.titleKey) << "the title lacks a translation";
        EXPECT_EQ(skin::toolTooltip(d.toolbarId), foundation::localized(d.titleKey));
        EXPECT_EQ(skin::toolSymbol(d.toolbarId), d.symbol);
        EXPECT_TRUE(skin::hasSymbol(d.symbol) || skin::hasCustomToolIcon(d.symbol)) << d.symbol.toStdString();
        // A button without a secondary menu gives an empty string here, so its descriptor must
        // have an empty menuId.
        EXPECT_EQ(skin::secondaryMenuAction(d.toolbarId).value_or(QString()), d.menuId);
        if (tool->hasStrokeScale()) {
            EXPECT_NE(foundation::localized(d.nameKey), d.nameKey)
                << "the name in the width message lacks a translation";
        }
    }
    // The language override outlives the test unless it is lifted.
    foundation::overrideUILanguagesForTesting(std::nullopt);
    EXPECT_TRUE(skin::knownToolIdentifiers().contains("rect"));
}
