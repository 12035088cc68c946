// Console texts of the TLG and TGA writers; compiled to Shift-JIS.
#include "images/tlg_messages.h"

const char kTlgEmptyImage[] = "TLG: \"%s\" 画像データが空です\n";
const char kTgaEmptyImage[] = "TGA: \"%s\" 画像データが空です\n";
const char kTgaDepthTooLow[] = "TGA: \"%s\" 8bit以下には対応していません\n";
const char kTgaOutOfMemory[] = "TGA: \"%s\" メモリを確保出来ませんでした\n";
const char kTgaCannotSave[] = "TGA: \"%s\" 画像を保存出来ませんでした\n";
