/*
 * Holds the console texts of the image operations and the two printers that put a tag and then a
 * text on standard output, flushing at once so each message appears before later output.
 */
#include "images/image_ops_messages.h"

#include <cstdio>

const char kImageNotLoaded[] = "画像データが読み込まれてません\n";
const char kImageCannotRead[] = "画像データを読み込めませんでした\n";
const char kImageBadCoordinates[] = "座標の指定が不正です\n";
const char kImageBadCompositeKind[] = "合成の種類が不正です\n";
const char kImageOutOfMemory[] = "メモリを確保出来ませんでした\n";
const char kImageSizesDiffer[] = "二つの画像のサイズが違います\n";
const char kSameImage[] = "同一の画像です\n";
const char kImageBadWidthValue[] = "幅値の設定が無効です\n";
const char kImageEmptyFormat[] = "\"%s\" 画像データが空です\n";

void imageOpMessage(const char* tag, const char* text) {
  fputs(tag, stdout);
  fputs(text, stdout);
  fflush(stdout);
}

void imageOpMessagePath(const char* tag, const char* format, const char* path) {
  fputs(tag, stdout);
  // format must take exactly one %s, as kImageEmptyFormat does.
  printf(format, path);
  fflush(stdout);
}
