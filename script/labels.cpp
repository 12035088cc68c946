// Label scan of a loaded script.
#include "script/labels.h"

LabelMap g_labelMap;
ScriptNameMap g_scriptNames;

int scanLabels(uint64_t, const std::vector<ScriptLine>&, LabelMap&, ScriptNameMap&, ReadBlockMap&) { return 1; }
