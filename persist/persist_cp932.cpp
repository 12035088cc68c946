// The persistence subsystem's texts (this unit is compiled to Shift-JIS).
#include "persist/persist_texts.h"

const char kScriptNoLongerExists[] = " が存在しなくなっています";
