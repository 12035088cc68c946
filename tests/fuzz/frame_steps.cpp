// The frame steps of the save and settings targets (see frame_steps.h): the engine's own
// restore, motion, commit and placement code, on the recording fake of the gpu layer.
#include "tests/fuzz/frame_steps.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "graphics/commands/renderer_setup.h"
#include "graphics/device.h"
#include "graphics/motion/frame_commit.h"
#include "graphics/motion/motion.h"
#include "graphics/motion/screen_motion.h"
#include "graphics/screen_transform.h"
#include "graphics/sprites/sprite_geometry.h"
#include "graphics/sprites/sprites.h"
#include "images/image.h"
#include "persist/save_format.h"
#include "persist/save_restore.h"
#include "persist/save_values.h"
#include "platform/gpu.h"
#include "platform/gpu_fake.h"
#include "runtime/paths.h"
#include "runtime/screen_state.h"
#include "script/core/reading_modes.h"
#include "settings/settings.h"
#include "shell/main_window.h"
#include "tests/fuzz/engine_setup.h"
#include "text/commands/typing_commands.h"
#include "text/message_layout.h"
#include "text/message_window.h"
#include "text/text_object.h"

namespace {

// The sprite number of an "Image<n>" key, or -1.
int imageNumber(std::string_view key) {
  if (!key.starts_with("Image") || key.size() < 6 || key.size() > 8) return -1;
  int n = 0;
  for (char c : key.substr(5)) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return validSpriteNumber(n) ? n : -1;
}

void resetMessage() {
  for (CString* t : {&g_messageText, &g_messageRuby}) {
    t->glyphCount = t->shown = t->typeBase = t->fadeStart = 0;
    t->pauses.clear();
  }
  g_messTextPos = g_penColumn = g_penX = g_messIndent = 0;
  g_messLineCount = g_pendingBreaks = g_pageMessageCount = g_messWait = 0;
  g_messLineJoin = g_messLineFlags = g_messBracketIndent = g_messIndentMode = 0;
  g_messRevealTime = g_messRevealStart = 0;
}

// The game folder the sprites' images are read from: the images the seeds name, in a folder
// of this process that goes when it ends.
std::string g_gameImages;

void makeGameFolder() {
  std::string folder = (std::filesystem::temp_directory_path() / "fuzz_game_XXXXXX").string();
  if (!mkdtemp(folder.data())) return;
  g_gameImages = folder;
  std::atexit([] { std::filesystem::remove_all(g_gameImages); });
  std::filesystem::create_directories(folder + "/img");
  const struct {
    const char* name;
    int width, height;
  } images[] = {{"img/r.png", 100, 80}, {"img/g.png", 64, 48}, {"img/wide.png", 700, 3}};
  for (const auto& i : images) {
    Image* image = createImage(i.width, i.height, 32);
    for (int p = 0; p < image->pixelCount; ++p) image->pixels[p] = uint32_t(p) * 2654435761u;
    saveImage((folder + "/" + i.name).c_str(), image, 1, 32, 1, 0);
    freeImage(&image);
  }
  std::snprintf(g_gameFolder, sizeof g_gameFolder, "%s/", folder.c_str());
}

}  // namespace

void prepareFrameTargets() {
  static bool prepared = false;
  if (prepared) return;
  prepared = true;
  prepareEngineForFuzzing();
  makeGameFolder();
  // The device as a run makes it, without a window: an 800 x 600 game on the fake driver,
  // with a texture budget that the restores of large states reach.
  registerShellHooks();
  installRendererHooks();
  gpuUseFakeDriver(true);
  g_canvasWidth = 800;
  g_canvasHeight = 600;
  if (createDevice() != 1 || createRenderTargets(0) != 1) std::abort();
  g_gameSize[0] = 800;
  g_gameSize[1] = 600;
  g_canvasHalfW = 400;
  g_canvasHalfH = 300;
  g_canvasAspect = 800.0f / 600.0f;
  g_screenCenterX = 400.0f;
  g_screenCenterY = 300.0f;
  gpuSetTextureBudget(uint64_t{64} << 20);
  // The fonts go at the end as in the engine's teardown (fontconfig keeps caches until then).
  std::atexit(releaseTextObjects);
}

void resetMessageState() {
  resetMessage();
  g_curTextSpeed = g_textSpeed;
  g_curAutoWait = g_autoWait;
  g_messFontSize = g_messGlyphHeight = 26;
  g_messCharSpacing = 0;
  g_messLineSpacing = 2;
  g_messColumns = 23;
  g_messRows = 16;
}

void resetFrameState() {
  g_quakeFuncX = g_quakeFuncY = nullptr;
  g_quakeAmpX = g_quakeAmpY = 0;
  g_screenTweenDeltaX = g_screenTweenDeltaY = g_screenTweenDeltaW = g_screenTweenDeltaH = 0;
  for (int i = 0; i < 2; ++i) {
    g_screenX[i] = g_screenY[i] = 0.0f;
    g_screenW[i] = g_screenH[i] = 100.0f;
  }
  for (MotionChain* map : g_motionMaps) map->clear();
  g_spriteQuakes.clear();
  releaseAllSprites();
  std::memset(g_spriteSlots, 0, sizeof g_spriteSlots);
  resetMessageState();
}

void restoreFrameState(const KeyValueViews& state, uint32_t now) {
  restoreSavedScreen(state);
  // Sprites in ascending number, as the reader restores them.
  std::vector<std::pair<int, ValueRun>> images;
  for (const auto& [key, run] : state.keys)
    if (const int n = imageNumber(key); n >= 0 && run.count >= 53) images.emplace_back(n, run);
  std::sort(images.begin(), images.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  RestoreAllowance allowance{gpuTextureBudgetRefusals()};
  for (const auto& [n, run] : images) restoreSavedSprite(n, valuesOf(state, run), state, allowance);
  restoreMessageLayout(state);
  resumeRestoredTimers(now);
}

void runMessageFrame(std::string_view line, uint32_t now) {
  const std::string text(line);
  startReveal(now);
  layoutMessageLine(text.c_str(), static_cast<int>(text.size()), 0, 0);
  // Typed out at a few moments, the last far beyond any typing time.
  for (const uint32_t later : {0u, 16u, 1000u, 0x7FFFFFFFu, 0xFFFFFFFFu}) advanceReveal(now + later);
  finishReveal();
  layoutMessageLine(text.c_str(), static_cast<int>(text.size()), 1, 0);
}

void runSpriteFrame(uint32_t now) {
  stepFrameMotions(now);
  commitFrame();
  // Every sprite in draw order, the stage's and each group's, placed and measured.
  for (const auto& [group, order] : g_spriteOrder) {
    (void)group;
    for (const auto& [key, n] : order) {
      (void)key;
      if (!validSpriteNumber(n)) continue;
      SpriteSlot& slot = g_spriteSlots[n];
      Sprite** front = &frontSprite(n);
      if (!*front) continue;
      (*front)->transformDirty = 1;
      placeSprite3D(front, front, slot, static_cast<float>(g_canvasHalfW), static_cast<float>(g_canvasHalfH),
                    g_canvasAspect, 0, 0);
      SpriteRect rect;
      getSpriteRect(&rect, front, slot);
    }
  }
}
