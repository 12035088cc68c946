// The do-nothing defaults of the graphics hook record.
#include "graphics/graphics_hooks.h"

namespace {

void applyNoScreenMode(int, int, int) {}

}  // namespace

const GraphicsHooks kDefaultGraphicsHooks{applyNoScreenMode};
GraphicsHooks g_graphicsHooks = kDefaultGraphicsHooks;
