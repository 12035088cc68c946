// Japanese texts of the string, text-buffer and file commands (Shift-JIS bytes), and the
// kana table of the kana command.
#pragma once

extern const char kNotOneCharacter[];    // "第二引数が文字数が１文字ではありません"
extern const char kLineOutOfRange[];     // "行数の指定が範囲を超えています"
extern const char kListOutOfRange[];     // "リストの範囲を超えています"

// One row of the kana table: hiragana, katakana and half-width katakana of one sound
// (a half-width cell may hold the base kana and a voiced or semi-voiced sign).
struct KanaRow {
  const char* hiragana;
  const char* katakana;
  const char* halfWidth;
};
constexpr int kKanaRowCount = 90;
extern const KanaRow kKanaTable[kKanaRowCount];
