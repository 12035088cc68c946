// Composing a rendered glyph bitmap with its shadow or outline into a 32-bit (A8R8G8B8)
// or 16-bit (A4R4G4B4) bitmap, in the colours and style of a text object. The
// rasterisers render with FreeType and call these; tests give them small fixtures.
#pragma once
#include <cstdint>

#include "text/text_object.h"

struct GlyphImage {
  const FT_Bitmap* bitmap;  // gray (0..255) or mono
  int left;                 // bitmap_left
  int top;                  // bitmap_top
};

// Each returns the advance (left + width + 2 x outline). Writes stay inside the object's
// targetWidth x targetHeight.
int composeGlyphMono32(CString& t, uint8_t* bits, int pitch, const GlyphImage& g, int x, int y);
int composeGlyphMono16(CString& t, uint8_t* bits, int pitch, const GlyphImage& g, int x, int y);
int composeGlyphAA32(CString& t, uint8_t* bits, int pitch, const GlyphImage& g, int x, int y);
int composeGlyphAA16(CString& t, uint8_t* bits, int pitch, const GlyphImage& g, int x, int y);
