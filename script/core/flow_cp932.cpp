// Japanese messages of assignments, control flow, subroutines and variable commands.
// Compiled to Shift-JIS.
#include "script/core/flow_messages.h"

// Each array takes its size from its literal, so it matches the header's unsized extern
// declaration and a message can be reworded to any length.
const char kBadExpression[] = "式が不正です";
const char kNotAssignable[] = "変数に代入する式ではありません";
const char kBadAssignOperator[] = "代入演算子が不正です";
const char kAssignTypeMismatch[] = "変数に代入する型が合いません";
// This trailing space and the tail's leading space set the operator apart when a report joins
// head, operator and tail.
const char kStringCompoundHead[] = "文字変数に ";
const char kStringCompoundTail[] = " 複合代入演算子は使えません";
const char kDivisionByZero[] = "0 で除算しました";
const char kElementOutOfRange[] = "文字列の範囲外の要素です";
const char kLabelMissing[] = "ラベルが存在しません";
const char kNotRegistered[] = "登録されていません";
const char kNoGosub[] = "gosub が一度も実行されていません";
const char kNoFor[] = "for が一度も実行されていません";
const char kGosubTooDeep[] = "gosub の入れ子が深すぎます";
const char kForTooDeep[] = "for の入れ子が深すぎます";
const char kCallArgumentsTooLong[] = "引数が長すぎます";
