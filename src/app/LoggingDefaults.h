#pragma once

namespace vq::app {

// The program prints only warnings and above of its own categories unless asked: info and debug
// of vorquell.* are off. Called before the application object exists, so QT_LOGGING_RULES (and
// QT_LOGGING_CONF) still override it, e.g. QT_LOGGING_RULES="vorquell.*=true".
void applyDefaultLoggingRules();

} // namespace vq::app
