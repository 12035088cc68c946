// The text object: a run of laid-out glyphs, each with its pen position, advance, code,
// time of appearance, quad and own glyph texture, plus whole-string rendering into
// sprite textures. The four instances are made by setMessCreate.
#pragma once
#include <ft2build.h>
#include FT_FREETYPE_H

#include <boost/unordered/unordered_flat_map.hpp>
#include <cstdint>
#include <vector>

#include "platform/gpu.h"

// （「『: the opening brackets that the layout sets against the edge of their cell.
inline bool isOpeningBracket(int code) { return code == 0x8169 || code == 0x8175 || code == 0x8177; }

// FontStyle bits.
constexpr int kStyleBold = 1;
constexpr int kStyleShadow = 2;
constexpr int kStyleOutline = 4;
constexpr int kStyleGradient = 8;
constexpr int kStyleAntiAlias = 16;
constexpr int kStyleWideOutline = 32;

// XYZRHW | DIFFUSE | TEX1: top-left, top-right, bottom-left, bottom-right per glyph.
struct TextVertex {
  float x, y, z, rhw;
  uint32_t color;
  float u, v;
};
static_assert(sizeof(TextVertex) == 28);
constexpr uint32_t kTextVertexFvf = 0x004 | 0x040 | 0x100;

constexpr int kPrivateFontCount = 9;
constexpr int kGlyphMaskBytes = 65536;

class CString;
// A rasteriser: draws code at (x, y) of the bitmap (first byte, pitch in bytes) and gives
// the advance in display pixels.
using GlyphRasteriser = int (CString::*)(uint8_t* bits, int pitch, int code, int x, int y);

class CString {
 public:
  CString();
  ~CString();
  CString(const CString&) = delete;
  CString& operator=(const CString&) = delete;

  // Colours and their precomputed forms.
  int color1 = 0xFFFFFF, color2 = 0xFFFFFF, color3 = 0;
  int c1r = 0, c1g = 0, c1b = 0, c2r = 0, c2g = 0, c2b = 0, dr = 0, dg = 0, db = 0;
  int edgeRB = 0, edgeG = 0, bodyEdgeRB = 0, bodyEdgeG = 0;
  static int divTable[256][256];
  static int overTable[256][256];
  int c1_16 = 0, c2_16 = 0, c3_16 = 0;
  int c1r16 = 0, c1g16 = 0, c1b16 = 0, c2r16 = 0, c2g16 = 0, c2b16 = 0, dr16 = 0, dg16 = 0, db16 = 0;
  int edgeRB16 = 0, edgeG16 = 0, bodyEdgeRB16 = 0, bodyEdgeG16 = 0;
  static int divTable16[16][16];
  static int overTable16[16][16];
  uint8_t glyphMask[kGlyphMaskBytes];
  int ramp[256] = {};
  int emboldenStrength[2] = {0, 37};
  int baseline = 0;

  FT_Library ftLibrary = nullptr;
  FT_Face ftFace = nullptr;
  char fontName[256] = {};
  char privateFonts[kPrivateFontCount][256] = {};

  int* pCode = nullptr;
  float lastOffsetX = 0, lastOffsetY = 0;
  GpuTexture** g_pTexture = nullptr;
  int fontSize = 0;
  int texSize = 0;
  int bold = 0, shadow = 0, outline = 0, gradient = 0, antiAlias = 0;
  int originX = 0, originY = 0, shiftY = 0;
  int fixedPitch = 1;
  int capacity = 0;
  int* pX = nullptr;
  int* pY = nullptr;
  int* pW = nullptr;
  TextVertex** pVertex = nullptr;
  TextVertex* pVertexB = nullptr;
  std::vector<int> anchors;
  std::vector<int> pauses;
  int glyphCount = 0;
  int shown = 0;
  int typeBase = 0;
  int fadeStart = 0;
  uint32_t* pTime = nullptr;
  int use16Bit = 0;

  void (CString::*setColor)(int, int, int) = &CString::SetColor32;
  void (CString::*buildRamp)() = &CString::BuildRamp32;
  GlyphRasteriser drawGlyph16 = &CString::DrawGlyphMono16;
  GlyphRasteriser drawGlyph32 = &CString::DrawGlyphMono32;
  GlyphRasteriser drawGlyphMono = &CString::DrawGlyphMono32;
  GlyphRasteriser drawGlyphAA = &CString::DrawGlyphAA32;
  GlyphRasteriser drawGlyph = &CString::DrawGlyphMono32;

  // ---- Life cycle, fonts and colours (text_object.cpp) ----
  int Create(const char* name, int size, int style, int capacity, int use16Bit);
  void SetFont(const char* name, int size, int style);
  void SetColor(int c1, int c2, int c3) { (this->*setColor)(c1, c2, c3); }
  void SetColor32(int c1, int c2, int c3);
  void SetColor16(int c1, int c2, int c3);
  void BuildRamp32();
  void BuildRamp16();
  void Clear();
  void Release();

  // ---- Layout and drawing of laid-out glyphs (text_layout.cpp) ----
  void AddChar(int x, int y, int lead, int trail);
  void AdvancePen(int* pen, int fixedPen);
  int SetChar(int i);
  void PlaceChar(int i, float x, float y);
  void PlaceAll(float ox, float oy);
  void SetOffset(float ox, float oy);
  void UpdateFade(int n);
  int AnchorLimit(int n) const;
  void SetVertexColor(int first, uint32_t argb);
  void Draw();
  void GetEndPos(int* x, int* y) const;

  // ---- Rasterisers (glyph_raster.cpp) ----
  int DrawGlyphMono16(uint8_t* bits, int pitch, int code, int x, int y);
  int DrawGlyphMono32(uint8_t* bits, int pitch, int code, int x, int y);
  int DrawGlyphAA16(uint8_t* bits, int pitch, int code, int x, int y);
  int DrawGlyphAA32(uint8_t* bits, int pitch, int code, int x, int y);
  int DrawGlyph32(uint8_t* bits, int pitch, int code, int x, int y) { return (this->*drawGlyph32)(bits, pitch, code, x, y); }
  int GlyphWidth(int code);
  void SetPixelSize();

  // ---- Fonts (text_fonts.cpp) ----
  void OpenFont();
  int AddFontFile(const char* path);

  // ---- Whole strings and ruby (ruby_text.cpp) ----
  int DrawString(uint8_t* bits, int pitch, const char* text, int length, int clearBytes);
  void DrawRubyString(uint8_t* bits, int pitch, const char* text, int length, int clearBytes, int spacing,
                      int lineSpacing, CString* ruby);

  // The size of the bitmap the rasterisers may write (rows, bytes per row); 0 means
  // unknown, and the rasterisers then trust the caller. Set by the callers that know it.
  int targetWidth = 0, targetHeight = 0;

 private:
  void decodeStyle(int style);
  void chooseRasterisers();
  void freeArrays();
  // Loads and renders the glyph of code into the face's slot (mono or normal mode);
  // false when there is no face.
  bool renderGlyph(int code, bool mono);
  // What GlyphWidth rendered: left + width of glyph indices of the face at one scale and
  // emboldening, forgotten when the face is closed or any of these changes.
  struct WidthKey {
    FT_Face face;
    FT_Fixed xScale, yScale;
    int strength;
    bool operator==(const WidthKey&) const = default;
  };
  WidthKey widthKey{};
  boost::unordered_flat_map<FT_UInt, int> widths;
  void forgetWidths();
};

// The four instances.
extern CString g_messageText;
extern CString g_messageRuby;
extern CString g_spriteText;
extern CString g_spriteRuby;

// Code to Unicode for the glyph lookup (the re-coding map first).
uint32_t charCodeToUnicode(int code);
// The character re-coding map (setReCode): code -> code point.
extern boost::unordered_flat_map<int32_t, uint32_t> g_charRecode;

// Frees everything the four objects own (renderer shutdown); the fonts' lists too.
void releaseTextObjects();
// The smallest power of two >= v.
int textureEdgeFor(int v);
