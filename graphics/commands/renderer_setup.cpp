// The renderer's start-up hooks and its teardown: the one place that knows every room of
// graphics/.
#include "graphics/commands/renderer_setup.h"

#include "graphics/commands/draw_commands.h"
#include "graphics/device.h"
#include "graphics/device_settings.h"
#include "graphics/graphics_hooks.h"
#include "graphics/motion/frame_commit.h"
#include "graphics/renderer_hooks.h"
#include "graphics/sprites/sprites.h"
#include "graphics/text_hooks.h"
#include "graphics/transitions/patterns.h"
#include "graphics/transitions/rule_transition.h"
#include "graphics/transitions/transition_tables.h"

namespace {

// The rule shader draw and the pattern table are installed through one hook, so the device level
// sets both up in one call.
void installTransitionDraws() {
  installRuleShaderDraw();
  registerTransitionPatterns();
}

}  // namespace

void installRendererHooks() {
  g_rendererHooks.createGroupRenderTextures = createGroupRenderTextures;
  g_rendererHooks.releaseGroupRenderTextures = releaseGroupRenderTextures;
  g_rendererHooks.installTransitionDraws = installTransitionDraws;
  g_rendererHooks.updateMotions = updateMotions;
  g_rendererHooks.drawStage = runTransitionDraw;
}

void shutdownRenderer() {
  // Only exclusive full screen (mode 0) is left, and the flag is cleared before applyScreenMode is
  // called.
  if (g_fullScreen && g_fullMode == 0) {
    g_fullScreen = 0;
    g_graphicsHooks.applyScreenMode(1, 1, 0);
  }
  g_textHooks.releaseTextObjects();
  releaseAllSprites();
  releaseScreenShot();
  // The device goes last, after the text objects, sprites and screenshot have been released.
  releaseDevice();
}
