// Console texts of the image operations and codecs (Shift-JIS bytes). Each is printed
// after its operation's tag ("-BLD: ", "PNG: " ...) by imageOpMessage.
#pragma once

extern const char kImageNotLoaded[];          // "画像データが読み込まれてません\n"
extern const char kImageCannotRead[];         // "画像データを読み込めませんでした\n"
extern const char kImageBadCoordinates[];     // "座標の指定が不正です\n"
extern const char kImageBadCompositeKind[];   // "合成の種類が不正です\n"
extern const char kImageOutOfMemory[];        // "メモリを確保出来ませんでした\n"
extern const char kImageSizesDiffer[];        // "二つの画像のサイズが違います\n"
extern const char kSameImage[];               // "同一の画像です\n"
extern const char kImageBadWidthValue[];      // "幅値の設定が無効です\n"
extern const char kImageEmptyFormat[];        // "\"%s\" 画像データが空です\n"

// Prints tag then text on the console (standard output).
void imageOpMessage(const char* tag, const char* text);
// Prints tag then the format filled with one string (the path).
void imageOpMessagePath(const char* tag, const char* format, const char* path);
