/*
 * Checks that the default rules silence debug and info output for a vorquell category but leave it
 * on for a category with another name.
 */
#include "app/LoggingDefaults.h"

#include <QLoggingCategory>
#include <gtest/gtest.h>

namespace vq::app {
namespace {

TEST(LoggingDefaults, ProgramCategoriesPrintWarningsOnlyOthersUntouched)
{
    // Filter rules are process-wide, so the destructor clears them for whatever runs next.
    struct Reset {
        ~Reset() { QLoggingCategory::setFilterRules(QString()); }
    } reset;
    applyDefaultLoggingRules();

    const QLoggingCategory island("vorquell.island");
    EXPECT_FALSE(island.isDebugEnabled());
    EXPECT_FALSE(island.isInfoEnabled());
    EXPECT_TRUE(island.isWarningEnabled());
    EXPECT_TRUE(island.isCriticalEnabled());

    const QLoggingCategory other("thirdparty.widget");
    EXPECT_TRUE(other.isDebugEnabled());
    EXPECT_TRUE(other.isInfoEnabled());
}

} // namespace
} // namespace vq::app
