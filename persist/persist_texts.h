// The persistence subsystem's texts (Shift-JIS).
#pragma once

extern const char kScriptNoLongerExists[];  // " が存在しなくなっています"
