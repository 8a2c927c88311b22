/*
 * Switches off the program's own debug and info messages through Qt's logging filter rules.
 */
#include "app/LoggingDefaults.h"

#include <QLoggingCategory>

namespace vq::app {

void applyDefaultLoggingRules()
{
    QLoggingCategory::setFilterRules(QStringLiteral("vorquell.*.debug=false\nvorquell.*.info=false"));
}

} // namespace vq::app
