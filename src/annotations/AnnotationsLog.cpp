#include "annotations/AnnotationsLog.h"

Q_LOGGING_CATEGORY(lcAnnotations, "vorquell.annotations")
