// The persistence subsystem's texts (this unit is compiled to Shift-JIS).
#include "persist/persist_texts.h"

const char kScriptNoLongerExists[] = " が存在しなくなっています";
const char kSaveDataBroken[] = " セーブデータが壊れています";
const char kSaveNoComment[] = "コメントがありません";
const char kSaveLabelMissing[] = " ラベルが存在しません";
const char kAlreadyLinesPassedOver[] = " 行を読み飛ばしました)";
const char kAlreadyFlagsBroken[] = " の既読フラグが壊れています";
const char kAlreadyFlagsPassedOver[] = " 個を読み飛ばしました)";
