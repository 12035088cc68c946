// Draw order and group commands.
#include "graphics/commands/sprite_order_commands.h"

#include <string>

#include "graphics/commands/sprite_command_messages.h"
#include "graphics/commands/sprite_commands.h"
#include "graphics/motion/motion_messages.h"
#include "graphics/sprites/sprites.h"
#include "script/script.h"

namespace {

const Sprite* anyObject(int n) { return g_sprites[n][0] ? g_sprites[n][0] : g_sprites[n][1]; }

bool reportMissing(int n) {
  errorc(std::to_string(n) + kMsgSpriteNotLoaded, 1);
  return false;
}

// Takes sprite n out of group p's maps, lets `change` set its new order or group, and
// files it again; false (reported, nothing changed) when n is not a member of group p.
template <typename Change>
bool refile(int n, int32_t p, Change change) {
  SpriteMemberMap& group = g_spriteGroups[p];
  auto member = group.find(n);
  if (member == group.end()) {
    errorc(std::to_string(n) + kMsgOrderBroken, 1);
    return false;
  }
  g_spriteOrder[p].erase(member->second);
  group.erase(member);
  const int32_t groupKey = change();
  registerSpriteOrder(g_spriteSlots[n], n, groupKey);
  return true;
}

bool setOrder(int n, int32_t order) {
  return refile(n, anyObject(n)->parent, [&] {
    g_spriteSlots[n].order = order;
    return anyObject(n)->parent;
  });
}

}  // namespace

bool groupWouldContain(int n, int g) {
  if (g == 0) return false;
  // Up from g through the groups it belongs to; each step is a distinct sprite.
  for (int step = 0, at = g; step < kSpriteCount; ++step) {
    if (at == n) return true;
    if (!validSpriteNumber(at)) return false;
    const Sprite* s = anyObject(at);
    if (!s || s->parent == 0) return false;
    at = s->parent;
  }
  return true;  // a chain longer than the table is already a loop
}

void cmd_sp_o(void* vm) {
  setCommandName("sp_o");
  const int n = argInt(vm, 1);
  if (!checkSpriteNumber(n)) return;
  if (!frontSprite(n)) {
    reportMissing(n);
    return;
  }
  setOrder(n, argInt(vm, 2));
}

void cmd_sp_ox(void* vm) {
  setCommandName("sp_ox");
  const int first = argInt(vm, 1) < 0 ? 0 : argInt(vm, 1);
  const int last = argInt(vm, 2) >= kSpriteCount ? kSpriteCount - 1 : argInt(vm, 2);
  const int32_t order = argInt(vm, 3);
  for (int n = first; n <= last; ++n)
    if (anyObject(n) && !setOrder(n, order)) return;
}

void cmd_sp_g(void* vm) {
  setCommandName("sp_g");
  const int n = argInt(vm, 1), g = argInt(vm, 2);
  if (!checkSpriteNumber(n) || !checkSpriteNumber(g)) return;
  if (!frontSprite(n)) {
    reportMissing(n);
    return;
  }
  if (!anyObject(g)) {
    reportMissing(g);
    return;
  }
  if (groupWouldContain(n, g)) {
    errorc(std::to_string(n) + kMsgGroupCycle, 1);
    return;
  }
  refile(n, frontSprite(n)->parent, [&] {
    for (Sprite* s : g_sprites[n]) {
      if (!s) continue;
      s->parent = g;
      s->transformDirty = 1;  // placed in the group's pixels from now on
    }
    return g;
  });
}
