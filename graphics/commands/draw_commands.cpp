// Draw and screen commands.
#include "graphics/commands/draw_commands.h"

#include <string>

#include "graphics/canvas.h"
#include "graphics/commands/draw_messages.h"
#include "graphics/device.h"
#include "graphics/device_settings.h"
#include "graphics/motion/frame_commit.h"
#include "graphics/motion/motion.h"
#include "graphics/present.h"
#include "graphics/sprites/sprite_geometry.h"
#include "graphics/transitions/transition_tables.h"
#include "images/image.h"
#include "platform/clock.h"
#include "runtime/crc.h"
#include "runtime/log.h"
#include "script/script.h"
#include "runtime/screen_state.h"

// Filled by captureScreenImage in setScreenShot and read by saveScreenShot; it stays null until
// the first capture, and saveScreenShot reports that case instead of writing.
Image* g_pScreenShotImage = nullptr;

void releaseScreenShot() { freeImage(&g_pScreenShotImage); }

namespace {

// The commit always runs, but the present is skipped in jump mode, so skipped frames still apply
// their state changes without showing anything.
void drawFrame() {
  commitFrame();
  if (!g_jumpMode) g_pPresent(0, 0, 0, 0);
}

}  // namespace

// Any one of the four sources is enough. draw2 resets only g_redrawRequests after drawing, so
// motions, timed sounds and sprite movies keep asking for frames until they end on their own.
bool screenNeedsFrame() {
  if (g_redrawRequests != 0) return true;
  if (motionsRunning()) return true;
  if (g_frameHooks.pendingSoundCount() != 0) return true;
  if (g_frameHooks.spriteMovieCount() != 0) return true;
  return false;
}

void cmd_draw(void*) { drawFrame(); }

// When idle, it sleeps 1 ms instead of drawing, so a script loop around draw2 does not spin. The
// redraw counter is reset only after a frame is actually drawn.
void cmd_draw2(void*) {
  if (!screenNeedsFrame()) {
    platformSleep(1);
    return;
  }
  drawFrame();
  g_redrawRequests = 0;
}

void cmd_draw3(void*) { commitFrame(); }

// This is a counter, not a flag: any number of calls before the next draw2 yield one frame,
// because draw2 sets it back to 0.
void cmd_fresh(void*) { ++g_redrawRequests; }

void cmd_existStretch(void* vm) {
  setCommandName("existStretch");
  // Patterns are keyed by the CRC-32 of their name, so the lookup matches the exact bytes of the
  // string.
  const uint32_t key = crc32_hash(g_scriptHost.getArgString(vm, 1));
  g_scriptHost.returnInt(vm, 2, g_transitionPatterns.contains(key) ? 1 : 0);
}

void cmd_getScreenWidth(void* vm) {
  setCommandName("getScreenWidth");
  g_scriptHost.returnInt(vm, 1, g_canvasWidth);
}

void cmd_getScreenHeight(void* vm) {
  setCommandName("getScreenHeight");
  // The game width falls back to 1 so the division cannot be by zero. For example, a 1280x720 game
  // on a canvas 1920 wide gives 720*1920/1280 = 1080. The 64-bit product keeps large sizes from
  // overflowing.
  const int64_t gameW = g_gameSize[0] > 0 ? g_gameSize[0] : 1;
  g_scriptHost.returnInt(vm, 1, static_cast<int32_t>(int64_t{g_gameSize[1]} * g_canvasWidth / gameW));
}

void cmd_getScreenRate(void* vm) {
  setCommandName("getScreenRate");
  // The cast truncates: a scale of 1.5 gives 150, and 0.999 gives 99.
  g_scriptHost.returnInt(vm, 1, static_cast<int32_t>(g_screenScale * 100.0f));
}

void cmd_setScreenShot(void* vm) {
  setCommandName("setScreenShot");
  const int width = g_scriptHost.getArgInt(vm, 1);
  const int height = g_scriptHost.getArgInt(vm, 2);
  // The last argument is 1 only when both aspect settings are non-zero.
  captureScreenImage(&g_pScreenShotImage, width, height, g_screenAspect2 && g_screenAspect ? 1 : 0);
}

void checkScreenShotValues(int format, int* depth, int* level, int* option) {
  auto refuse = [](const char* message, int* value, int replacement) {
    errorc(message, 1);
    *value = replacement;
  };
  if (*depth != 0 && *depth != 8 && *depth != 24 && *depth != 32) refuse(kMsgUnsupportedDepth, depth, 0);
  // Format 1 checks the PNG ranges and format 2 the JPEG ranges; any other format keeps level and
  // option unchecked.
  if (format == 1) {
    if (*level < 0 || *level > 9) refuse(kMsgUnsupportedPngLevel, level, 9);
    if (*option != 0 && *option != 1) refuse(kMsgUnsupportedPngOption, option, 0);
  } else if (format == 2) {
    if (*level < 0 || *level > 100) refuse(kMsgUnsupportedJpegQuality, level, 100);
    if (*option < 0 || *option > 2) refuse(kMsgUnsupportedJpegOption, option, 1);
  }
}

void cmd_saveScreenShot(void* vm) {
  setCommandName("saveScreenShot");
  const std::string path = argBytes(vm, 1);
  const int format = g_scriptHost.getArgInt(vm, 2);
  int depth = g_scriptHost.getArgInt(vm, 3);
  int level = g_scriptHost.getArgInt(vm, 4);
  int option = g_scriptHost.getArgInt(vm, 5);
  checkScreenShotValues(format, &depth, &level, &option);
  // Nothing to save, or no writer for the format: reported, and no file is written.
  if (!g_pScreenShotImage) {
    errorc("saveScreenShot: no picture has been taken with setScreenShot", 1);
    return;
  }
  // This is tested after the picture check, so a missing picture is reported first.
  // checkScreenShotValues has already run and may have reported as well.
  if (format < 0 || format > 4) {
    errorc("saveScreenShot: image format " + std::to_string(format) + " does not exist (0 to 4)", 1);
    return;
  }
  saveNamedImage(path.c_str(), g_pScreenShotImage, format, depth, level, option);
}

void cmd_SetRenderTarget2(void* vm) {
  setCommandName("SetRenderTarget2");
  const int index = g_scriptHost.getArgInt(vm, 1);
  const int n = g_scriptHost.getArgInt(vm, 2);
  // n == 0 selects the stage surface, so it passes without a sprite. An invalid number becomes
  // null and is reported.
  Sprite* object = validSpriteNumber(n) ? frontSprite(n) : nullptr;
  if (n != 0 && !object) {
    errorc(std::to_string(n) + kMsgSpriteHasNoPicture, 1);
    return;
  }
  GpuSurface* surface = n > 0 ? object->renderSurface : g_pStageSurface;
  // Without a device the switch is not attempted, and kGpuErrInvalidCall goes back to the script
  // as the result.
  const GpuResult r = g_pDevice ? gpuSetRenderTarget(g_pDevice, static_cast<uint32_t>(index), surface)
                                : kGpuErrInvalidCall;
  g_scriptHost.returnInt(vm, 3, r);
}
