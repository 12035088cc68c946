// What the device level of the renderer (the root files of graphics/: device, canvases,
// present) calls in the rooms of graphics/ above it: the sprites, the motion code and the
// transitions. Each field starts as a do-nothing default; installRendererHooks
// (graphics/commands/renderer_setup.h), which the engine's start-up calls once, fills them.
#pragma once
#include <cstdint>

struct RendererHooks {
  // Sprites: the group sprites' render targets, made again empty after the canvases were
  // made (0 when one could not be made), and released with the canvases.
  int (*createGroupRenderTextures)();
  void (*releaseGroupRenderTextures)();
  // Transitions: after the device and its shaders are made, the rule transition's shader
  // draw and the named patterns are put in place.
  void (*installTransitionDraws)();
  // Motion: once per presented frame, before the stage draw.
  void (*updateMotions)();
  // Transitions: the stage (or transition frame) of the effect kind drawIndex into the
  // current render target.
  void (*drawStage)(int drawIndex, uint32_t elapsed, uint32_t total, int easing);
};

extern RendererHooks g_rendererHooks;
// The defaults, for tests that check which hooks are filled.
extern const RendererHooks kDefaultRendererHooks;
