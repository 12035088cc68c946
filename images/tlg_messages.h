// Console texts of the TLG and TGA writers (Shift-JIS bytes).
#pragma once

extern const char kTlgEmptyImage[];      // "TLG: \"%s\" ..." image data is empty
extern const char kTgaEmptyImage[];      // "TGA: \"%s\" ..." image data is empty
extern const char kTgaDepthTooLow[];     // 8 bits or less not supported
extern const char kTgaOutOfMemory[];     // memory could not be allocated
extern const char kTgaCannotSave[];      // the image could not be saved
