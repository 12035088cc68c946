// Weak defaults of the calls in device_hooks.h, for runs (and tests) in which the
// owning parts are not linked yet.
#include "graphics/device_hooks.h"

__attribute__((weak)) void registerTransitionPatterns() {}
__attribute__((weak)) void installRuleShaderDraw() {}
__attribute__((weak)) void releaseTextObjects() {}
