// The persistence subsystem's texts (Shift-JIS).
#pragma once

extern const char kScriptNoLongerExists[];  // " が存在しなくなっています"
extern const char kSaveDataBroken[];        // " セーブデータが壊れています"
extern const char kSaveNoComment[];         // "コメントがありません"
extern const char kSaveLabelMissing[];      // " ラベルが存在しません"
extern const char kAlreadyLinesPassedOver[]; // " 行を読み飛ばしました)"
