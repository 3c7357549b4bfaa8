// Must not compile: a literal format whose conversion does not fit its argument.
#include "engine/core/LogFrontEnds.h"

void WriteLine() { qel::LogInfo(u"<%s>", 5); }
