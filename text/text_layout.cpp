// Laid-out glyphs of a text object: appending and rendering glyphs into their textures,
// placing their quads, the fade-in, and drawing them.
#include <cmath>
#include <cstring>

#include "graphics/graphics.h"
#include "settings/settings.h"
#include "platform/clock.h"
#include "runtime/saturate.h"
#include "text/text_object.h"
#include "text/text_scale.h"

namespace {


}  // namespace

void CString::AddChar(int x, int y, int lead, int trail) {
  const int i = glyphCount;
  // At capacity the glyph is dropped as one whose rendering failed.
  if (!pCode || i >= capacity) return;
  const int code = lead * 256 + trail;
  pCode[i] = code;
  // These pauses are recorded before rendering, so they stay even when SetChar fails.
  if (code == 0x8141 || code == 0x8142)
    for (int k = 0; k < g_pointWait; ++k) pauses.push_back(i + 1);
  if (!SetChar(i)) return;
  // Only the first glyph of a proportional text is moved this way: font 26 and a bracket 10 wide
  // at x 0 give pX 16 and width 26.
  if (!fixedPitch && i == 0 && isOpeningBracket(code)) {
    // The bracket is pushed to the right edge of a full cell and counts as one.
    pY[0] = y;
    pX[0] = saturatingInt(int64_t{x} + fontSize - pW[0]);
    PlaceChar(0, static_cast<float>(pX[0]), static_cast<float>(y));
    pW[0] = fontSize;
  } else {
    pY[i] = y;
    pX[i] = x;
    PlaceChar(i, static_cast<float>(x), static_cast<float>(y));
  }
  ++glyphCount;
}

// The proportional step adds g_messageText's last glyph width, whatever object it is called on;
// with no glyphs the pen stays.
void CString::AdvancePen(int* pen, int fixedPen) {
  if (fixedPitch) {
    *pen = fixedPen;
  } else if (g_messageText.glyphCount > 0) {
    *pen = saturatingInt(int64_t{*pen} + g_messageText.pW[g_messageText.glyphCount - 1]);
  }
}

int CString::SetChar(int i) {
  if (!g_pTexture || i < 0 || i >= capacity) return 0;
  // Each slot's texture is made on first use, texSize square, and kept for later glyphs.
  if (!g_pTexture[i]) {
    uint32_t w = static_cast<uint32_t>(texSize), h = static_cast<uint32_t>(texSize);
    if (!createTexture(&g_pTexture[i], &w, &h, 1)) return 0;
  }
  const int code = pCode[i];
  // Spaces get their width here and are not rasterised; a width of 0 marks a glyph still to draw.
  pW[i] = code == 0x20 ? fontSize / 2 : (code == 0x8140 ? fontSize : 0);
  GpuLockedRect locked{};
  GpuResult r = gpuLockRect(g_pTexture[i], 0, &locked, nullptr, kGpuLockDiscard);
  if (r != kGpuOk) r = gpuLockRect(g_pTexture[i], 0, &locked, nullptr, 0);
  if (r != kGpuOk) {
    reportDeviceError("SetChar LockRect ", r);
    return 0;
  }
  uint32_t texW = 0, texH = 0;
  gpuGetTextureSize(g_pTexture[i], &texW, &texH);
  const int pixelBytes = gpuGetTextureFormat(g_pTexture[i]) == kGpuFmtA4R4G4B4 ? 2 : 4;
  // The whole level is cleared, so a reused texture keeps nothing of its last glyph.
  std::memset(locked.bits, 0, static_cast<size_t>(locked.pitch) * texH);
  if (pW[i] == 0) {
    // The rasteriser may write no wider than the smaller of the texture width and the pitch in
    // pixels.
    targetWidth = static_cast<int>(texW) < locked.pitch / pixelBytes ? static_cast<int>(texW) : locked.pitch / pixelBytes;
    targetHeight = static_cast<int>(texH);
    // A rasteriser of the other pixel size than the texture's would overrun the rows.
    if ((pixelBytes == 2) == (use16Bit != 0))
      pW[i] = (this->*drawGlyph)(static_cast<uint8_t*>(locked.bits), locked.pitch, code, 0, 0);
  }
  r = gpuUnlockRect(g_pTexture[i], 0);
  if (r != kGpuOk) {
    reportDeviceError("SetChar UnlockRect ", r);
    return 0;
  }
  if (fixedPitch) {
    // Fixed pitch overrides the drawn width: a full size for two-byte codes, half for the rest.
    pW[i] = code > 255 ? fontSize : fontSize / 2;
  } else {
    // Drawn widths are in display pixels and are turned back into game pixels: 39 at scale 1.5
    // gives 26.
    pW[i] = static_cast<int>(std::floor(static_cast<float>(pW[i]) / g_screenScale + 0.5f));
  }
  return 1;
}

void CString::PlaceChar(int i, float x, float y) {
  if (!pVertex || i < 0 || i >= capacity) return;
  // Game position plus origin is scaled and rounded to a display pixel, then moved half a pixel
  // and the outline width up and left.
  const float left = std::floor((static_cast<float>(originX) + x) * g_screenScale + 0.5f) - 0.5f - static_cast<float>(outline);
  const float top = std::floor((static_cast<float>(originY) + y + static_cast<float>(shiftY)) * g_screenScale + 0.5f) - 0.5f -
                    static_cast<float>(outline);
  // The quad is texSize display pixels on each side, whatever the glyph's width.
  const float edge = static_cast<float>(texSize);
  TextVertex* v = pVertex[i];
  v[0].x = left, v[0].y = top;
  v[1].x = left + edge, v[1].y = top;
  v[2].x = left, v[2].y = top + edge;
  v[3].x = left + edge, v[3].y = top + edge;
}

void CString::PlaceAll(float ox, float oy) {
  for (int i = 0; i < glyphCount; ++i)
    PlaceChar(i, static_cast<float>(pX[i]) + ox, static_cast<float>(pY[i]) + oy);
  // The offsets are kept so that SetOffset, called each frame from drawMessageText, places the
  // glyphs again only when they change.
  lastOffsetX = ox;
  lastOffsetY = oy;
}

void CString::SetOffset(float ox, float oy) {
  if (ox != lastOffsetX || oy != lastOffsetY) PlaceAll(ox, oy);
}

void CString::UpdateFade(int n) {
  if (n > glyphCount) n = glyphCount;
  if (n < 0) n = 0;
  const uint32_t now = timeGetTime();
  if (shown != n) {
    // Glyphs newly revealed are stamped with the current time.
    for (int j = shown; j < n; ++j) pTime[j] = now;
    shown = n;
  }
  for (int j = fadeStart; j < shown; ++j) {
    const uint32_t d = now - pTime[j];
    // Alpha is the milliseconds since a glyph was revealed: 100 ms gives 0x64FFFFFF, and a glyph
    // is opaque from 256 ms on.
    const uint32_t colour = d < 256 ? (d << 24) + 0xFFFFFFu : 0xFFFFFFFFu;
    for (int k = 0; k < 4; ++k) pVertex[j][k].color = colour;
    // fadeStart moves past finished glyphs so later calls skip them.
    if (d >= 256) fadeStart = j + 1;
  }
}

// Gives the first glyph from fadeStart on whose anchor is at least n; glyphs with no anchor entry
// never match, and glyphCount means none did.
int CString::AnchorLimit(int n) const {
  if (fadeStart >= glyphCount) return fadeStart;
  for (int i = fadeStart; i < glyphCount; ++i)
    if (i < static_cast<int>(anchors.size()) && anchors[static_cast<size_t>(i)] >= n) return i;
  return glyphCount;
}

void CString::SetVertexColor(int first, uint32_t argb) {
  for (int i = first < 0 ? 0 : first; i < glyphCount; ++i)
    for (int k = 0; k < 4; ++k) pVertex[i][k].color = argb;
}

void CString::Draw() {
  if (glyphCount == 0 || !g_pDevice || !g_pTexture) return;
  gpuSetPixelShader(g_pDevice, nullptr);
  gpuSetFvf(g_pDevice, kTextVertexFvf);
  gpuSetSamplerState(g_pDevice, 0, kGpuSampMipFilter, kGpuTexfNone);
  gpuSetSamplerState(g_pDevice, 0, kGpuSampMinFilter, kGpuTexfPoint);
  gpuSetSamplerState(g_pDevice, 0, kGpuSampMagFilter, kGpuTexfPoint);
  // Texture and vertex colour are multiplied in colour and alpha, so the fade alpha set by
  // UpdateFade scales each glyph before the source-alpha blend.
  gpuSetTextureStageState(g_pDevice, 0, kGpuTssColorOp, kGpuTopModulate);
  gpuSetTextureStageState(g_pDevice, 0, kGpuTssColorArg1, kGpuTaTexture);
  gpuSetTextureStageState(g_pDevice, 0, kGpuTssColorArg2, kGpuTaDiffuse);
  gpuSetTextureStageState(g_pDevice, 0, kGpuTssAlphaOp, kGpuTopModulate);
  gpuSetTextureStageState(g_pDevice, 0, kGpuTssAlphaArg1, kGpuTaTexture);
  gpuSetTextureStageState(g_pDevice, 0, kGpuTssAlphaArg2, kGpuTaDiffuse);
  gpuSetTextureStageState(g_pDevice, 1, kGpuTssColorOp, kGpuTopDisable);
  gpuSetRenderState(g_pDevice, kGpuRsBlendOp, kGpuBlendOpAdd);
  gpuSetRenderState(g_pDevice, kGpuRsSrcBlend, kGpuBlendSrcAlpha);
  gpuSetRenderState(g_pDevice, kGpuRsDestBlend, kGpuBlendInvSrcAlpha);
  // Only the glyphs revealed through UpdateFade are drawn.
  const int n = shown < glyphCount ? shown : glyphCount;
  for (int i = 0; i < n; ++i) {
    if (!g_pTexture[i]) continue;
    gpuSetTexture(g_pDevice, 0, g_pTexture[i]);
    gpuDrawPrimitiveUP(g_pDevice, kGpuPrimTriangleStrip, 2, pVertex[i], sizeof(TextVertex));
  }
}

void CString::GetEndPos(int* x, int* y) const {
  // Empty gives 0, 0; otherwise x is the last glyph's pX divided by the screen scale, rounded,
  // plus one font size: pX 100 at scale 2 with font 26 gives 76.
  if (glyphCount == 0 || !pX) {
    *x = 0;
    *y = 0;
    return;
  }
  *x = saturatingInt(int64_t{saturatingFloatToInt(static_cast<float>(pX[glyphCount - 1]) / g_screenScale + 0.5f)} +
                     fontSize);
  *y = saturatingFloatToInt(static_cast<float>(pY[glyphCount - 1]) / g_screenScale + 0.5f);
}
