// commitFrame, updateMotions and the rebuild of the sprites after a run without drawing.
#include "graphics/motion/frame_commit.h"

#include <iterator>
#include <vector>

#include "graphics/motion/motion.h"
#include "graphics/motion/screen_motion.h"
#include "graphics/screen_transform.h"
#include "graphics/sprites/sprite_commit.h"
#include "graphics/sprites/sprite_geometry.h"
#include "graphics/sprites/sprite_images.h"
#include "graphics/sprites/sprite_movie_hooks.h"
#include "graphics/sprites/sprites.h"
#include "graphics/text_hooks.h"
#include "platform/clock.h"
#include "runtime/screen_state.h"

int g_redrawRequests = 0;

namespace {

void runNoSoundRequests() {}
size_t countNothing() { return 0; }

// Step 1: every member of every group commits its pending change (which may delete it).
void commitAllSprites() {
  std::vector<int32_t> keys;
  keys.reserve(g_spriteGroups.size());
  for (const auto& group : g_spriteGroups) keys.push_back(group.first);
  for (int32_t key : keys) {
    auto group = g_spriteGroups.find(key);
    if (group == g_spriteGroups.end()) continue;  // dropped with a deleted group sprite
    SpriteMemberMap& members = group->second;
    for (auto at = members.begin(); at != members.end();) {
      const int n = at->first;
      at = validSpriteNumber(n) ? commitSpriteInGroup(n, g_spriteSlots[n], members, at) : std::next(at);
    }
  }
}

// Step 2: a group whose group sprite is no longer on the stage goes, with its order map.
void dropOrphanGroups() {
  const SpriteMemberMap& stage = g_spriteGroups[0];
  std::vector<int32_t> orphans;
  for (const auto& group : g_spriteGroups)
    if (group.first != 0 && !stage.contains(group.first)) orphans.push_back(group.first);
  for (int32_t key : orphans) {
    g_spriteOrder.erase(key);
    g_spriteGroups.erase(key);
  }
}

// Step 4: the screen transform written since the last frame becomes the one shown.
void flipScreenTransform() {
  g_screenBuf ^= 1;
  const int shown = g_screenBuf, other = shown ^ 1;
  g_screenX[other] = g_screenX[shown];
  g_screenY[other] = g_screenY[shown];
  g_screenW[other] = g_screenW[shown];
  g_screenH[other] = g_screenH[shown];
}

}  // namespace

const FrameHooks kDefaultFrameHooks{runNoSoundRequests, countNothing, countNothing};
FrameHooks g_frameHooks = kDefaultFrameHooks;

void updateMotions() {
  if (g_systemActive == 1) return;  // the window is inactive and the game paused: nothing moves
  stepFrameMotions(timeGetTime());
}

void commitFrame() {
  commitAllSprites();
  dropOrphanGroups();
  // Step 3: timed sound starts that fell due.
  g_frameHooks.runDueSoundRequests();
  flipScreenTransform();
}

void restoreSprites(bool skipWindowLayer) {
  std::vector<int32_t> keys;
  for (const auto& group : g_spriteGroups) keys.push_back(group.first);
  for (int32_t key : keys) {
    auto group = g_spriteGroups.find(key);
    if (group == g_spriteGroups.end()) continue;
    SpriteMemberMap& members = group->second;
    for (auto at = members.begin(); at != members.end();) {
      const int n = at->first;
      if (!validSpriteNumber(n)) {
        ++at;
        continue;
      }
      SpriteSlot& slot = g_spriteSlots[n];
      if (slot.pending & (kPendingAttached | kPendingSwitch)) slot.frontIndex ^= 1;
      Sprite** q = &frontSprite(n);
      Sprite** t = &backSprite(n);
      if (!*q || (skipWindowLayer && ((*q)->flags & kSpriteWindowLayer))) {
        ++at;
        continue;
      }
      finishFiniteMotions(n);  // endless chains keep running
      releaseSpriteTextures(t);
      bool ok = !(slot.deleteAfterMotion != 0 || (slot.pending & kPendingDelete));
      const uint8_t kind = spriteSourceKind(slot);
      if (ok) {
        if (slot.fontSize != 0) {
          ok = g_textHooks.rebuildStringSprite(q, slot);
        } else if (kind & kSourceSwitch) {
          ok = rebuildSwitchSprite(q, slot);
        } else if (kind & kSourceMovie) {
          ok = g_spriteMovieHooks.rebuild(n, q, slot);
        } else if (kind & kSourceGroup) {
          ok = true;
        } else {
          ok = loadSpriteImage(slot.sourceName, q, slot, (*q)->cellLayout, (*q)->flags) != 0;
        }
      }
      if (ok) {
        if (slot.maskName[0]) loadTexture2(q, slot, slot.maskX, slot.maskY);
        ok = spSetting2(q, t, slot, n, key);
        if (ok && *q && (*q)->cell != 0) setSpriteCell(t, q, (*q)->cell, false);
      }
      if (!ok) {
        slot.pending = kPendingDelete;
        at = commitSpriteInGroup(n, slot, members, at);
        continue;
      }
      ++at;
    }
  }
}
