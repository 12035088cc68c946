// Registration of sprites in their slots, groups and draw order; the preparation of a
// slot for a new image; deletion with group members; the release of everything.
#include <cstring>
#include <string>
#include <vector>

#include "graphics/canvas.h"
#include "graphics/graphics_hooks.h"
#include "graphics/sprites/sprite_commit.h"
#include "graphics/sprites/sprite_geometry.h"
#include "graphics/sprites/sprite_messages.h"
#include "graphics/sprites/sprite_movie_hooks.h"
#include "graphics/sprites/sprites.h"
#include "images/image_cache.h"
#include "script/script.h"

namespace {

// Sprite numbers whose deletion is under way, so that groups that list each other
// (a broken save, a script mistake) cannot recurse without end.
bool s_deleting[kSpriteCount];

// Makes n a stage member with order key n, dropping an order key it had there.
void joinStage(int n) {
  // Group 0 is the stage. Each member map holds a sprite's order key, and each order map sends
  // that key back to the sprite. An old order entry is erased only while it still names n, because
  // keys can collide: sprite 1029 with order 0 holds key 1029, which is the same key as sprite 5
  // with order 1 (1 * 1024 + 5).
  SpriteMemberMap& stage = g_spriteGroups[0];
  SpriteOrderMap& order = g_spriteOrder[0];
  if (auto old = stage.find(n); old != stage.end()) {
    auto at = order.find(old->second);
    if (at != order.end() && at->second == n) order.erase(at);
  }
  // The order key equals n here, so a stage member added this way sorts among the plain keys that
  // registerSpriteOrder gives slots with order 0.
  stage[n] = n;
  order[n] = n;
}

}  // namespace

void registerSpriteOrder(SpriteSlot& slot, int n, int groupKey) {
  // A nonzero slot order moves the key into its own band of 1024: order 3 and n 7 give 3079, while
  // order 0 gives 7. A later sprite that lands on the same key replaces the earlier one in the
  // order map.
  const SpriteOrderKey key = slot.order != 0 ? SpriteOrderKey{slot.order} * 1024 + n : n;
  g_spriteGroups[groupKey][n] = key;
  g_spriteOrder[groupKey][key] = n;
}

// Only the drawn state is copied: parent, alpha, blend, shader, colour, position, scale, rotation
// and mask values. Flags, cell, anchors and textures are left alone, and spSetting copies cell and
// anchors itself.
void copyDrawnProperties(Sprite* to, const Sprite* from) {
  to->parent = from->parent;
  to->alpha = from->alpha;
  to->blendMode = from->blendMode;
  to->shaderIndex = from->shaderIndex;
  to->color = from->color;
  to->x = from->x;
  to->y = from->y;
  to->scaleX = from->scaleX;
  to->scaleY = from->scaleY;
  to->rotX = from->rotX;
  to->rotY = from->rotY;
  to->rotZ = from->rotZ;
  to->maskValue2 = from->maskValue2;
  to->maskValue1 = from->maskValue1;
  to->maskMode = from->maskMode;
}

// With a front object, the back takes the given flags and the front's drawn state and is marked
// attached with a new image. Without one, the back is reset, a zeroed front is made from it and n
// joins the stage. If that allocation fails, the back is destroyed as well.
void spSetting(Sprite** back, Sprite** front, int n, uint32_t flags) {
  SpriteSlot& slot = g_spriteSlots[n];
  Sprite* b = *back;
  if (!b) return;
  if (Sprite* f = *front) {
    b->flags = flags;
    copyDrawnProperties(b, f);
    b->cell = f->cell;
    b->anchorX = f->anchorX;
    b->anchorY = f->anchorY;
    applySpriteAlpha(b, nullptr, false);
    slot.pending = kPendingAttached | kPendingNewImage;
    return;
  }
  resetSpriteState(back, flags);
  *front = zeroedSpriteMemory();
  if (!*front) {
    destroySprite(back);
    errorc(std::to_string(n) + kMsgSpSettingMemory, 1);
    return;
  }
  copySpriteState(front, back);
  joinStage(n);
  slot.pending = kPendingAttached;
  slot.deleteAfterMotion = 0;
}

// Returns false when there is no built object, or when making a twin fails (the built object is
// then destroyed). Alpha is reapplied only below 255, and quads are laid out again only for
// anchors other than 1,1. Without a render surface the slot's front index is toggled between 0 and
// 1.
bool spSetting2(Sprite** built, Sprite** twin, SpriteSlot& slot, int n, int groupKey) {
  Sprite* b = *built;
  if (!b) return false;
  if (!*twin) {
    *twin = zeroedSpriteMemory();
    if (!*twin) {
      destroySprite(built);
      errorc(std::to_string(n) + kMsgSpSetting2Memory, 1);
      return false;
    }
  }
  if (b->alpha != 255) applySpriteAlpha(b, nullptr, false);
  if (b->anchorX != 1 || b->anchorY != 1) layoutSpriteQuads(b);
  copySpriteState(twin, built);
  registerSpriteOrder(slot, n, groupKey);
  if (!b->renderSurface) {
    slot.frontIndex ^= 1;
    slot.pending = kPendingAttached;
  }
  return true;
}

void registerNewSprite(Sprite** back, int n, uint32_t flags) {
  Sprite* b = *back;
  if (!b) return;
  // The anchor goes back to 1,1 before the state reset, and order 0 makes the stage key plain n.
  if (b->anchorX != 1 || b->anchorY != 1) setSpriteAnchor(back, 1.0f, 1.0f);
  resetSpriteState(back, flags);
  joinStage(n);
  g_spriteSlots[n].order = 0;
  g_spriteSlots[n].pending = kPendingAttached | kPendingNewImage;
}

void attachSprite(Sprite** back, Sprite** front, SpriteSlot& slot, int n, uint32_t flags) {
  // The pending bits are checked in this order: delete, attached, state. An already attached slot
  // only takes the new flags and keeps its pending bits.
  if (slot.pending & kPendingDelete) {
    registerNewSprite(back, n, flags);
  } else if (slot.pending & kPendingAttached) {
    if (*back) (*back)->flags = flags;
  } else if (slot.pending & kPendingState) {
    if (*back) (*back)->flags = flags;
    slot.pending = kPendingAttached | kPendingNewImage;
  } else {
    spSetting(back, front, n, flags);
    return;
  }
  // A new image's tiles start white; the alpha the commands of this frame gave the slot
  // is drawn with it.
  applySpriteAlpha(*back, nullptr, false);
}

// A slot marked to be deleted after its motion is committed as a deletion. Otherwise only the
// movie hook of n is removed.
void endSlotSource(int n, SpriteSlot& slot) {
  if (slot.deleteAfterMotion != 0) {
    slot.pending = kPendingDelete;
    commitSprite(n, slot);
  } else {
    g_spriteMovieHooks.remove(n);
  }
}

void prepareSlotForLoad(int n, SpriteSlot& slot) {
  if (slot.pending & kPendingDelete) {  // the cell chain would outlive the image it cuts
    g_motionL.erase(n);
    // Bit 16 of the running motions is cleared together with the L chain entry, so the two stay in
    // step.
    slot.runningMotions &= ~(1u << 16);
  }
  endSlotSource(n, slot);
  // The font fields are cleared only when a font size was set; the mask name is always emptied.
  if (slot.fontSize != 0) {
    slot.faceOrKind[0] = 0;
    slot.fontSize = 0;
  }
  slot.maskName[0] = 0;
}

void deleteSprite(int n) {
  // The guard makes a nested call for a sprite that is already being deleted return at once.
  if (!validSpriteNumber(n) || s_deleting[n]) return;
  s_deleting[n] = true;
  if (n != 0) {
    if (auto group = g_spriteGroups.find(n); group != g_spriteGroups.end()) {
      // Members are copied out first, so the loop holds no iterators into the group map while the
      // commits run.
      std::vector<int32_t> members;
      for (const auto& member : group->second) members.push_back(member.first);
      for (int32_t m : members) {
        if (!validSpriteNumber(m) || m == n) continue;
        g_spriteSlots[m].pending = kPendingDelete;
        commitSprite(m, g_spriteSlots[m]);
      }
    }
  }
  g_spriteMovieHooks.remove(n);  // its worker writes into the objects
  for (MotionChain* map : g_motionMaps) map->erase(n);
  g_spriteQuakes.erase(n);
  // The parent is read before the objects are destroyed, from whichever of the pair exists. It
  // names the group that n must leave.
  const Sprite* first = g_sprites[n][0] ? g_sprites[n][0] : g_sprites[n][1];
  const int32_t parent = first ? first->parent : 0;
  destroySprite(&g_sprites[n][0]);
  destroySprite(&g_sprites[n][1]);
  SpriteSlot& slot = g_spriteSlots[n];
  // The eight effect values survive the reset of the slot; every other field becomes zero.
  const int32_t effects[8] = {slot.effectNegative, slot.effectGray,  slot.effectRotation, slot.effectBrightContrast,
                              slot.effectColor,    slot.effectHsl,   slot.effectBlur,     slot.effectMosaic};
  std::memset(&slot, 0, sizeof slot);
  slot.effectNegative = effects[0];
  slot.effectGray = effects[1];
  slot.effectRotation = effects[2];
  slot.effectBrightContrast = effects[3];
  slot.effectColor = effects[4];
  slot.effectHsl = effects[5];
  slot.effectBlur = effects[6];
  slot.effectMosaic = effects[7];
  // n leaves its parent's group. The order entry goes only if it still names n, for the same
  // reason as in joinStage.
  if (auto group = g_spriteGroups.find(parent); group != g_spriteGroups.end()) {
    if (auto member = group->second.find(n); member != group->second.end()) {
      const SpriteOrderKey key = member->second;
      group->second.erase(member);
      if (auto order = g_spriteOrder.find(parent); order != g_spriteOrder.end()) {
        auto at = order->second.find(key);
        if (at != order->second.end() && at->second == n) order->second.erase(at);
      }
    }
  }
  g_graphicsHooks.forgetButton(n);
  s_deleting[n] = false;
}

void releaseAllSprites() {
  g_spriteMovieHooks.removeAll();
  for (MotionChain* map : g_motionMaps) map->clear();
  g_spriteQuakes.clear();
  // Grouped objects are destroyed, and each group's order map is dropped before both tables are
  // cleared.
  for (auto& group : g_spriteGroups) {
    for (const auto& member : group.second) {
      if (!validSpriteNumber(member.first)) continue;
      destroySprite(&g_sprites[member.first][0]);
      destroySprite(&g_sprites[member.first][1]);
    }
    g_spriteOrder.erase(group.first);
  }
  g_spriteGroups.clear();
  g_spriteOrder.clear();
  // Objects outside every group (a failed registration) go too.
  for (auto& pair : g_sprites) {
    destroySprite(&pair[0]);
    destroySprite(&pair[1]);
  }
  purgeImageCache({});
}

// Group numbers outside 1 to kSpriteCount - 1 are skipped, so the stage (group 0) is never
// touched. Each render texture is released and its surface cleared, which lets
// createGroupRenderTextures make it again.
void releaseGroupRenderTextures() {
  for (const auto& group : g_spriteGroups) {
    const int n = group.first;
    if (n <= 0 || n >= kSpriteCount) continue;
    for (Sprite* s : g_sprites[n]) {
      if (!s || !s->renderSurface) continue;
      gpuReleaseTexture(s->textures[0]);
      s->textures[0] = nullptr;
      s->renderSurface = nullptr;
    }
  }
}

// Walks the groups in descending key order and skips slots whose source is not a group and objects
// that already have a surface. A failure sets the result to 0 but the other groups are still
// tried.
int createGroupRenderTextures() {
  int ok = 1;
  for (const auto& group : g_spriteOrder) {
    const int n = group.first;
    if (n <= 0 || n >= kSpriteCount || spriteSourceKind(g_spriteSlots[n]) != kSourceGroup) continue;
    Sprite* s = currentSprite(n);
    if (!s || s->renderSurface) continue;
    gpuReleaseTexture(s->textures[0]);
    s->textures[0] = createRenderTexture(static_cast<uint32_t>(s->texWidth), static_cast<uint32_t>(s->texHeight),
                                         &s->renderSurface);
    if (!s->textures[0]) {
      s->renderSurface = nullptr;
      ok = 0;
    }
  }
  return ok;
}

// Setting transformDirty makes the next computeSpritePlacement call for each object work out its
// position again instead of returning false.
void markAllSpritesDirty() {
  for (auto& pair : g_sprites)
    for (Sprite* s : pair)
      if (s) s->transformDirty = 1;
}
