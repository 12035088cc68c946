// A fast-forward drew nothing, made blank sprites and started no endless sound; its end
// commits the frame, rebuilds every sprite from its recorded source and starts the sounds
// it only recorded.
#include "persist/jump_end.h"

#include "graphics/motion/frame_commit.h"
#include "graphics/sprites/sprite_commit.h"
#include "script/script.h"
#include "sound/sound.h"

namespace {

void rebuildAfterJump() {
  commitFrame();
  restoreSprites(true);  // the window-layer sprites keep what they have
  restartLoopingSounds();
}

}  // namespace

void installJumpHooks() {
  g_jumpHooks.commitFrame = commitFrame;
  g_jumpHooks.rebuildAfterJump = rebuildAfterJump;
}
