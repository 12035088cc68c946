// The renderer as a whole: the hooks its device level calls in the rooms above it, filled
// at start-up, and the teardown of every room at the end of the run.
#pragma once

// Fills g_rendererHooks (graphics/renderer_hooks.h); called once by the engine's start-up
// (and by tests that make a device).
void installRendererHooks();
// Leaves exclusive full screen, releases the text objects, the sprites, the screenshot
// picture and the device objects.
void shutdownRenderer();
