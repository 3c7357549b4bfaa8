// Must compile: the same line with a fitting argument.
#include "engine/core/LogFrontEnds.h"

void WriteLine() { qel::LogInfo(u"<%d>", 5); }
