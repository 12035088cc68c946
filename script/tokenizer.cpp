// Cutting script text into lines and statements.
#include "script/tokenizer.h"

int splitScriptLines(const char*, int, ScriptLineCallback, void*) { return 1; }
void tokenizeScriptLine(ScriptLine& out, const char* line, int length, int) { out.assign(1, std::string(line, length)); }
