// Text object life cycle: creation, fonts and style, colours and the ramp, clearing and
// release, and the four instances.
#include "text/text_object.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "graphics/graphics.h"
#include "platform/font_lookup.h"
#include "runtime/log.h"
#include "text/text_fonts.h"

CString g_messageText;
CString g_messageRuby;
CString g_spriteText;
CString g_spriteRuby;

int CString::divTable[256][256];
int CString::overTable[256][256];
int CString::divTable16[16][16];
int CString::overTable16[16][16];

namespace {

// Each glyph's quad starts as this: rhw 1, opaque white, and texture corners (0,0), (1,0), (0,1),
// (1,1) in the vertex order the header gives.
const TextVertex kGlyphQuadTemplate[4] = {
    {0, 0, 0, 1, 0xFFFFFFFFu, 0, 0},
    {0, 0, 0, 1, 0xFFFFFFFFu, 1, 0},
    {0, 0, 0, 1, 0xFFFFFFFFu, 0, 1},
    {0, 0, 0, 1, 0xFFFFFFFFu, 1, 1},
};

// Column 0 stores r instead of dividing by zero. Otherwise divTable[r][i] = r * 255 / i truncated
// ([100][200] = 127, [200][100] = 510) and overTable[r][i] = i + r * (255 - i) / 255 ([128][64] =
// 159). The 16 tables do the same on 0..15.
void fillBlendTables() {
  for (int r = 0; r < 256; ++r) {
    CString::divTable[r][0] = r;
    CString::overTable[r][0] = r;
    for (int i = 1; i < 256; ++i) {
      CString::divTable[r][i] = static_cast<int>(static_cast<double>(r) * 255.0 / i);
      CString::overTable[r][i] = i + r * (255 - i) / 255;
    }
  }
  for (int r = 0; r < 16; ++r) {
    CString::divTable16[r][0] = r;
    CString::overTable16[r][0] = r;
    for (int i = 1; i < 16; ++i) {
      CString::divTable16[r][i] = static_cast<int>(static_cast<double>(r) * 15.0 / i);
      CString::overTable16[r][i] = i + r * (15 - i) / 15;
    }
  }
}

// Elements are value-initialised to zero. On failure the error names the array and the font, and
// the pointer stays null; arrays made before it are left for freeArrays.
template <typename T>
bool allocate(T*& array, int count, const char* what, const char* fontName) {
  array = new (std::nothrow) T[static_cast<size_t>(count)]();
  if (array) return true;
  reportError(std::string("CString::Create ") + what + " " + fontName);
  return false;
}

}  // namespace

// Example: font size 24 gives v = 28 and an edge of 32; a v of 1 or less gives 1.
int textureEdgeFor(int v) {
  int p = 1;
  while (p < v && p < (1 << 30)) p <<= 1;
  return p;
}

CString::CString() { std::memset(glyphMask, 0, sizeof glyphMask); }

CString::~CString() { Release(); }

void CString::decodeStyle(int style) {
  bold = (style & kStyleBold) ? 1 : 0;
  shadow = (style & kStyleShadow) ? 1 : 0;
  // The wide-outline bit counts only beside the outline bit: style 4 | 32 gives 2, and 32 alone
  // gives 0.
  outline = (style & kStyleOutline) ? ((style & kStyleWideOutline) ? 2 : 1) : 0;
  gradient = (style & kStyleGradient) ? 1 : 0;
  antiAlias = (style & kStyleAntiAlias) ? 1 : 0;
}

// drawGlyph copies drawGlyphAA or drawGlyphMono, so Create sets those before calling this;
// drawGlyph16 and drawGlyph32 keep their widths whatever use16Bit is.
void CString::chooseRasterisers() {
  drawGlyph16 = antiAlias ? &CString::DrawGlyphAA16 : &CString::DrawGlyphMono16;
  drawGlyph32 = antiAlias ? &CString::DrawGlyphAA32 : &CString::DrawGlyphMono32;
  drawGlyph = antiAlias ? drawGlyphAA : drawGlyphMono;
}

int CString::Create(const char* name, int size, int style, int count, int sixteen) {
  emboldenStrength[0] = 0;
  emboldenStrength[1] = 37;
  snprintf(fontName, sizeof fontName, "%s", name ? name : "");
  decodeStyle(style);
  fontSize = size;
  texSize = textureEdgeFor(size + 4);
  use16Bit = sixteen ? 1 : 0;
  drawGlyphMono = use16Bit ? &CString::DrawGlyphMono16 : &CString::DrawGlyphMono32;
  drawGlyphAA = use16Bit ? &CString::DrawGlyphAA16 : &CString::DrawGlyphAA32;
  setColor = use16Bit ? &CString::SetColor16 : &CString::SetColor32;
  buildRamp = use16Bit ? &CString::BuildRamp16 : &CString::BuildRamp32;
  chooseRasterisers();
  // Runs after setColor and fontSize are set: it dispatches through setColor, and the ramp reads
  // fontSize.
  SetColor(0xFFFFFF, 0xFFFFFF, 0);
  OpenFont();
  SetPixelSize();
  // A second Create on the same object starts from fresh arrays.
  freeArrays();
  // A count of zero or less allocates nothing, yet Create returns 1; an allocation failure returns
  // 0 with the arrays made so far kept.
  capacity = count > 0 ? count : 0;
  if (capacity != 0) {
    if (!allocate(pX, capacity, "pX", fontName) || !allocate(pY, capacity, "pY", fontName) ||
        !allocate(pW, capacity, "pW", fontName) || !allocate(pCode, capacity, "pCode", fontName) ||
        !allocate(pTime, capacity, "pTime", fontName) || !allocate(pVertex, capacity, "pVertex", fontName) ||
        !allocate(pVertexB, capacity * 4, "pVertexB", fontName))
      return 0;
    // pVertexB holds four vertices per glyph; pVertex[i] points at glyph i's four.
    for (int i = 0; i < capacity; ++i) {
      pVertex[i] = pVertexB + 4 * i;
      std::memcpy(pVertex[i], kGlyphQuadTemplate, sizeof kGlyphQuadTemplate);
    }
    if (!allocate(g_pTexture, capacity, "g_pTexture", fontName)) return 0;
  }
  glyphCount = shown = typeBase = 0;
  fillBlendTables();
  return 1;
}

void CString::SetFont(const char* name, int size, int style) {
  const int oldBold = bold;
  decodeStyle(style);
  chooseRasterisers();
  if (name && std::strcmp(name, fontName) != 0) {
    snprintf(fontName, sizeof fontName, "%s", name);
    OpenFont();
  }
  // bold is compared after decodeStyle has read the new style; either change releases every glyph
  // texture and resizes the texture edge.
  if (size != fontSize || bold != oldBold) {
    for (int i = 0; g_pTexture && i < capacity; ++i) {
      if (g_pTexture[i]) gpuReleaseTexture(g_pTexture[i]);
      g_pTexture[i] = nullptr;
    }
    fontSize = size;
    texSize = textureEdgeFor(size + 4);
  }
  (this->*buildRamp)();
  SetPixelSize();
}

void CString::SetColor32(int a, int b, int c) {
  color1 = a;
  color2 = b;
  color3 = c;
  // Example: a = 0xFF8000 gives 255, 128, 0. edgeRB keeps c's red and blue bytes in place, so
  // bodyEdgeRB takes both differences at once.
  c1r = (a >> 16) & 0xFF, c1g = (a >> 8) & 0xFF, c1b = a & 0xFF;
  c2r = (b >> 16) & 0xFF, c2g = (b >> 8) & 0xFF, c2b = b & 0xFF;
  dr = c1r - c2r, dg = c1g - c2g, db = c1b - c2b;
  edgeRB = c & 0xFF00FF;
  edgeG = (c >> 8) & 0xFF;
  bodyEdgeRB = (a & 0xFF00FF) - edgeRB;
  bodyEdgeG = c1g - edgeG;
  BuildRamp32();
}

void CString::SetColor16(int a, int b, int c) {
  // Each 16-bit field is a byte's high nibble, so 0xFF8000 gives c1_16 0xF80; BuildRamp16 then
  // replaces the ramp SetColor32 built.
  SetColor32(a, b, c);
  auto nib = [](int v, int shift) { return (v >> (shift + 4)) & 0xF; };
  c1r16 = nib(a, 16), c1g16 = nib(a, 8), c1b16 = nib(a, 0);
  c2r16 = nib(b, 16), c2g16 = nib(b, 8), c2b16 = nib(b, 0);
  c1_16 = (c1r16 << 8) | (c1g16 << 4) | c1b16;
  c2_16 = (c2r16 << 8) | (c2g16 << 4) | c2b16;
  c3_16 = (nib(c, 16) << 8) | (nib(c, 8) << 4) | nib(c, 0);
  dr16 = c1r16 - c2r16, dg16 = c1g16 - c2g16, db16 = c1b16 - c2b16;
  edgeRB16 = (nib(c, 16) << 8) | nib(c, 0);
  edgeG16 = nib(c, 8);
  bodyEdgeRB16 = (c1_16 & 0xF0F) - edgeRB16;
  bodyEdgeG16 = c1g16 - edgeG16;
  BuildRamp16();
}

// Row r lies r / fontSize of the way from color1 to color2, and rows from fontSize on are color2
// (all rows when fontSize is 0 or less). Example: size 16, red 255 to 0, row 8 gives 255 - 2040 /
// 16 = 128.
void CString::BuildRamp32() {
  const int n = fontSize > 0 ? fontSize : 1;
  for (int r = 0; r < 256; ++r) {
    if (r >= fontSize) {
      ramp[r] = color2 & 0xFFFFFF;
      continue;
    }
    const int red = c1r - r * dr / n, green = c1g - r * dg / n, blue = c1b - r * db / n;
    ramp[r] = (red << 16) | (green << 8) | blue;
  }
}

void CString::BuildRamp16() {
  const int n = fontSize > 0 ? fontSize : 1;
  for (int r = 0; r < 256; ++r) {
    if (r >= fontSize) {
      ramp[r] = c2_16;
      continue;
    }
    const int red = c1r16 - r * dr16 / n, green = c1g16 - r * dg16 / n, blue = c1b16 - r * db16 / n;
    ramp[r] = (red << 8) | (green << 4) | blue;
  }
}

void CString::Clear() {
  // With no glyphs nothing is reset, pauses included.
  if (glyphCount == 0) return;
  glyphCount = shown = typeBase = 0;
  pauses.clear();
}

// Textures are released by the old capacity, so Create calls this before reassigning it. Pointers
// end null, so a repeat call deletes nothing.
void CString::freeArrays() {
  delete[] pCode;
  delete[] pX;
  delete[] pY;
  delete[] pW;
  delete[] pTime;
  pCode = pX = pY = pW = nullptr;
  pTime = nullptr;
  if (g_pTexture) {
    for (int i = 0; i < capacity; ++i)
      if (g_pTexture[i]) gpuReleaseTexture(g_pTexture[i]);
  }
  delete[] g_pTexture;
  g_pTexture = nullptr;
  delete[] pVertex;
  delete[] pVertexB;
  pVertex = nullptr;
  pVertexB = nullptr;
}

void CString::Release() {
  for (auto& name : privateFonts) name[0] = 0;
  forgetWidths();
  // The face closes before its library; both are nulled, so a later Release closes neither twice.
  if (ftFace) FT_Done_Face(ftFace);
  ftFace = nullptr;
  if (ftLibrary) FT_Done_FreeType(ftLibrary);
  ftLibrary = nullptr;
  Clear();
  freeArrays();
}

void releaseTextObjects() {
  g_messageText.Release();
  g_messageRuby.Release();
  g_spriteText.Release();
  g_spriteRuby.Release();
  fontClearAppFiles();
  clearFontLists();
  fontLookupShutdown();
}
