// The do-nothing defaults of the renderer hook record.
#include "graphics/renderer_hooks.h"

namespace {

// Returns 1 so making the canvases counts as a success when there are no group textures.
int createNoGroupRenderTextures() { return 1; }
void releaseNoGroupRenderTextures() {}
void installNoTransitionDraws() {}
void updateNoMotions() {}
void drawNoStage(int, uint32_t, uint32_t, int) {}

}  // namespace

// Initialiser order must follow the fields of RendererHooks.
const RendererHooks kDefaultRendererHooks{createNoGroupRenderTextures, releaseNoGroupRenderTextures,
                                          installNoTransitionDraws, updateNoMotions, drawNoStage};
RendererHooks g_rendererHooks = kDefaultRendererHooks;
