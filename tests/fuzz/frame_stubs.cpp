// What the frame steps of the save and settings targets reach beyond them, without a window,
// a GPU, fonts or the interpreter: textures are handles that hold nothing, an image is a
// blank of a size taken from its name, glyphs are counted and not drawn, and the screen
// state the shell owns keeps its start values.
#include <boost/unordered/unordered_flat_set.hpp>
#include <cstdint>
#include <cstring>

#include "graphics/canvas.h"
#include "graphics/d3d_results.h"
#include "graphics/device.h"
#include "graphics/motion/sprite_switch.h"
#include "graphics/sprites/sprite_images.h"
#include "graphics/sprites/sprites.h"
#include "runtime/screen_state.h"
#include "script/core/command_map.h"
#include "script/core/line_loop.h"
#include "script/core/script_host.h"
#include "settings/settings.h"
#include "sound/movie/movie_save.h"
#include "sound/movie/sprite_movie.h"
#include "text/backlog.h"
#include "text/message_window.h"
#include "text/ruby_text.h"
#include "text/string_sprites.h"
#include "text/text_object.h"

// ---- The screen state (g_screenScale, g_systemActive and the frame period are in the
// report and persist stubs) ----
float g_assetDrawScale = 1.0f, g_assetScale = 1.0f, g_invAssetScale = 1.0f;
float g_screenCenterX = 0.0f, g_screenCenterY = 0.0f;
int32_t g_gameSize[2] = {800, 600};
int32_t g_canvasHalfW = 400, g_canvasHalfH = 300;
float g_canvasAspect = 800.0f / 600.0f;

// ---- The device: textures are handles to one byte ----
namespace {
char s_texture;
GpuTexture* fakeTexture() { return reinterpret_cast<GpuTexture*>(&s_texture); }
}  // namespace
GpuDevice* g_pDevice = nullptr;
GpuFormat g_textureFormat = kGpuFmtA8R8G8B8;
int g_pixelShaderVersion = 2;
int g_texturePow2InEffect = 0;
int g_textureSquareInEffect = 0;
// Texture bytes as the device would count them against a budget of 512 MiB, from the
// start of each restore (they are never given back here); past it a texture is refused.
namespace {
uint64_t s_textureBytes = 0, s_budgetRefusals = 0;
constexpr uint64_t kStubTextureBudget = uint64_t(512) << 20;
bool takeStubTexture(uint32_t width, uint32_t height) {
  const uint64_t bytes = uint64_t(width) * height * 4;
  if (bytes > kStubTextureBudget - s_textureBytes) {
    ++s_budgetRefusals;
    return false;
  }
  s_textureBytes += bytes;
  return true;
}
}  // namespace
void startStubTextureBudget() { s_textureBytes = 0; }
uint64_t gpuTextureBudgetRefusals() { return s_budgetRefusals; }
GpuResult gpuCreateTexture(GpuDevice*, uint32_t width, uint32_t height, uint32_t, uint32_t, GpuFormat, GpuPool,
                           GpuTexture** texture) {
  if (!takeStubTexture(width, height)) return kGpuErrOutOfVideoMemory;
  *texture = fakeTexture();
  return kGpuOk;
}
void gpuReleaseTexture(GpuTexture*) {}
GpuTexture* createRenderTexture(uint32_t width, uint32_t height, GpuSurface** surface) {
  if (!takeStubTexture(width, height)) return nullptr;
  *surface = reinterpret_cast<GpuSurface*>(&s_texture);
  return fakeTexture();
}
void reportDeviceError(const char*, int32_t) {}
void writeSpriteTextures(Sprite**, const uint32_t*, int, int, int) {}

// ---- Sources: a blank whose size follows the name, so that names give different shapes ----
namespace {
int nameSize(const char* name, int base) {
  uint32_t h = static_cast<uint32_t>(base);
  for (const char* p = name; *p; ++p) h = h * 31 + static_cast<unsigned char>(*p);
  return 1 + static_cast<int>(h % 700);
}
}  // namespace
int loadSpriteImage(const char* spec, Sprite** entry, SpriteSlot&, int cellLayout, uint32_t flags) {
  if (!createSpriteTexture(entry, nameSize(spec, 1), nameSize(spec, 2), static_cast<int>(flags))) return 0;
  (*entry)->cellLayout = cellLayout & 0xFF;
  return 1;
}
bool loadSwitchImage(const char* spec, Sprite** back, Sprite**, SpriteSlot&, int, uint32_t flags, int, int) {
  return createSpriteTexture(back, nameSize(spec, 3), nameSize(spec, 4), static_cast<int>(flags));
}
int loadTexture2(Sprite**, const SpriteSlot&, int, int) { return 1; }
bool rebuildSwitchSprite(Sprite** q, SpriteSlot& slot) {
  return createSpriteTexture(q, nameSize(slot.sourceName, 5), nameSize(slot.sourceName, 6), 0);
}
bool rebuildStringSprite(Sprite** object, SpriteSlot& slot) {
  return createSpriteTexture(object, nameSize(slot.sourceName, 7), nameSize(slot.faceOrKind, 8), 0);
}
bool restoreMovieSprite(int, Sprite** q, SpriteSlot& slot, const int32_t*, int) {
  return createSpriteTexture(q, nameSize(slot.sourceName, 9), nameSize(slot.sourceName, 10), 2);
}
void removeSpriteMovie(int) {}

// ---- The message window's text metrics, as a save restores them ----
int g_messX = 8, g_messY = 16, g_messWindowReserved = 0;
int g_messFontSize = 26, g_messGlyphHeight = 26, g_messCharSpacing = 0, g_messLineSpacing = 2;
int g_messColumns = 23, g_messRows = 16;
int g_logFontSize = 26, g_logCharWidth = 26, g_logCharSpacing = 0, g_logLineSpacing = 2, g_logColumns = 23,
    g_logRows = 16;

// ---- Message text: glyphs are counted, with the pauses their punctuation makes ----
CString g_messageText, g_messageRuby;
CString::CString() {}
CString::~CString() {}
void CString::SetColor32(int, int, int) {}
void CString::BuildRamp32() {}
int CString::DrawGlyphMono16(uint8_t*, int, int, int, int) { return 0; }
int CString::DrawGlyphMono32(uint8_t*, int, int, int, int) { return 0; }
int CString::DrawGlyphAA32(uint8_t*, int, int, int, int) { return 0; }
void CString::AddChar(int, int, int lead, int trail) {
  if (glyphCount >= 4096) return;
  const int code = lead * 256 + trail;
  if (code == 0x8141 || code == 0x8142)
    for (int k = 0; k < g_pointWait; ++k) pauses.push_back(glyphCount + 1);
  ++glyphCount;
}
void CString::AdvancePen(int* pen, int fixedPen) { *pen = fixedPen; }
void CString::UpdateFade(int n) { shown = fadeStart = n; }
int CString::AnchorLimit(int n) const { return n < glyphCount ? n : glyphCount; }
void CString::SetVertexColor(int, uint32_t) {}
namespace {
// A reading is skipped to the group's closing brace.
int skipReading(const char* text, int* groupState, int* position, int, int end, int, int, int, int, int) {
  while (*position < end && text[*position] != '}') ++*position;
  *groupState = 0;
  return 1;
}
}  // namespace
const RubyHandler g_rubyHandlers[5] = {skipReading, skipReading, skipReading, skipReading, skipReading};
boost::unordered_flat_set<uint32_t> g_lineStartForbidden = {0x8141, 0x8142};
uint8_t g_logLineCounts[kLogEntries];
int g_logIndex = 0;
int appendLogText(const char*, int n) { return n; }

// ---- The interpreter ----
int g_jumpMode = 0;
char currentCommandName[128];
int runInlineCommand(const char*, int& position, int) { return ++position; }
ScriptHostTable g_scriptHost = {};
