// The do-nothing defaults of the graphics hook record.
#include "graphics/graphics_hooks.h"

namespace {

void applyNoScreenMode(int, int, int) {}
void refreshNoButton(int) {}
void forgetNoButton(int) {}
void updateNoWindowSizeMenu() {}

}  // namespace

const GraphicsHooks kDefaultGraphicsHooks{applyNoScreenMode, refreshNoButton, forgetNoButton,
                                              updateNoWindowSizeMenu};
GraphicsHooks g_graphicsHooks = kDefaultGraphicsHooks;
