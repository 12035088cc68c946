// The sprite tables: slots, object pairs, groups, draw order and the motion maps.
#include "graphics/sprites/sprites.h"

#include <cstring>

SpriteSlot g_spriteSlots[kSpriteCount];
Sprite* g_sprites[kSpriteCount][2];
boost::unordered_flat_map<int32_t, SpriteMemberMap> g_spriteGroups;
std::map<int32_t, SpriteOrderMap, std::greater<int32_t>> g_spriteOrder;

MotionChain g_motionX, g_motionY, g_motionW, g_motionH, g_motionRX, g_motionRY, g_motionRZ;
MotionChain g_motionA, g_motionL, g_motionC, g_motionM, g_motionS;
// All twelve chains are listed here, so deleting or releasing sprites can erase from every one of
// them.
MotionChain* const g_motionMaps[12] = {&g_motionX,  &g_motionY, &g_motionW, &g_motionH, &g_motionRX, &g_motionRY,
                                       &g_motionRZ, &g_motionA, &g_motionL, &g_motionC, &g_motionM,  &g_motionS};
boost::unordered_flat_map<int32_t, int32_t> g_spriteQuakes;

// Absent numbers are ignored. Each word of entries holds 64 numbers, so n = 70 is bit 6 of word 1.
// The count, the current pointer and the chain are cleared along with the bit.
void MotionChain::erase(int n) {
  if (!contains(n)) return;
  entries[n >> 6] &= ~(uint64_t{1} << (n & 63));
  --count;
  current_[n] = nullptr;
  chains[n].clear();
}

void MotionChain::clear() {
  for (int w = 0; w < kWords; ++w)
    for (uint64_t bits = entries[w]; bits; bits &= bits - 1) erase(w * 64 + __builtin_ctzll(bits));
}

// The second value sits in the first 4 bytes of extra and is read with memcpy, so extra needs no
// int alignment. The two names follow it at offsets 4 and 4 + kSwitchNameSize, and the
// static_assert keeps both inside extra.
int32_t motionSecondValue(const Motion& m) {
  int32_t v;
  std::memcpy(&v, m.extra, sizeof v);
  return v;
}

void setMotionSecondValue(Motion& m, int32_t value) { std::memcpy(m.extra, &value, sizeof value); }
char* switchMotionName(Motion& m) { return reinterpret_cast<char*>(m.extra + 4); }
char* switchMotionSecondName(Motion& m) { return reinterpret_cast<char*>(m.extra + 4 + kSwitchNameSize); }
static_assert(4 + kSwitchNameSize + kSwitchSecondNameSize <= sizeof(Motion{}.extra));

const SpriteVertex kSpriteQuadTemplate[4] = {
    {-1.0f, 1.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f, 0.0f, 0.0f},
    {-1.0f, -1.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 1.0f, 0.0f, 1.0f},
    {1.0f, 1.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 0.0f, 1.0f, 0.0f},
    {1.0f, -1.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 1.0f, 1.0f, 1.0f},
};

// Gives the smallest power of two not below v, and 1 for v <= 0. For v = 5: bits 3, p 8. For v =
// 8: bits 4, p 16, which equals 2v, so the result is 8. For v = 1 the result is 1.
int32_t powerOfTwoCeiling(int32_t v) {
  if (v <= 0) return 1;
  int bits = 32 - __builtin_clz(static_cast<uint32_t>(v));
  int64_t p = int64_t{1} << bits;
  if (p == 2 * int64_t{v}) p >>= 1;
  return static_cast<int32_t>(p);
}
