// The text hooks' do-nothing defaults.
#include "graphics/text_hooks.h"

namespace {
void drawNoText(float, float) {}
// Reports that the string sprite could not be rebuilt.
bool rebuildNothing(Sprite**, SpriteSlot&) { return false; }
void releaseNothing() {}
}  // namespace

const TextHooks kDefaultTextHooks = {drawNoText, rebuildNothing, releaseNothing};
// The live table starts as a copy of the defaults.
TextHooks g_textHooks = kDefaultTextHooks;
