// Japanese messages of assignments, control flow, subroutines and variable commands
// (Shift-JIS bytes).
#pragma once

extern const char kBadExpression[];            // "式が不正です"
extern const char kNotAssignable[];            // "変数に代入する式ではありません"
extern const char kBadAssignOperator[];        // "代入演算子が不正です"
extern const char kAssignTypeMismatch[];       // "変数に代入する型が合いません"
extern const char kStringCompoundHead[];       // "文字変数に " (then the operator)
extern const char kStringCompoundTail[];       // " 複合代入演算子は使えません"
extern const char kDivisionByZero[];           // "0 で除算しました"
extern const char kElementOutOfRange[];        // "文字列の範囲外の要素です"
extern const char kLabelMissing[];             // "ラベルが存在しません"
extern const char kNotRegistered[];            // "登録されていません"
extern const char kNoGosub[];                  // "gosub が一度も実行されていません"
extern const char kNoFor[];                    // "for が一度も実行されていません"
extern const char kGosubTooDeep[];             // "gosub の入れ子が深すぎます"
extern const char kForTooDeep[];               // "for の入れ子が深すぎます"
extern const char kCallArgumentsTooLong[];     // "引数が長すぎます"
