// The persistence subsystem's texts (Shift-JIS).
#pragma once

extern const char kScriptNoLongerExists[];  // " が存在しなくなっています"
extern const char kSaveDataBroken[];        // " セーブデータが壊れています"
extern const char kSaveNoComment[];         // "コメントがありません"
extern const char kSaveLabelMissing[];      // " ラベルが存在しません"
extern const char kAlreadyLinesPassedOver[]; // " 行を読み飛ばしました)"
extern const char kAlreadyFlagsBroken[];     // " の既読フラグが壊れています"
extern const char kAlreadyFlagsPassedOver[]; // " 個を読み飛ばしました)"
