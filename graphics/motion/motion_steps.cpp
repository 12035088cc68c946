// The per-property step rules the scheduler runs on a playing motion.
#include "graphics/motion/motion_steps.h"

#include <cstdio>

#include "graphics/device.h"
#include "graphics/motion/easing.h"
#include "graphics/motion/motion_fields.h"
#include "graphics/motion/motion_map_walk.h"
#include "graphics/motion/sprite_switch.h"
#include "graphics/sprites/sprite_geometry.h"
#include "graphics/sprites/sprite_images.h"
#include "graphics/texture_writes.h"
#include "images/blend.h"
#include "images/image.h"
#include "settings/settings.h"

namespace {

// end - start as a 32-bit two's complement difference.
int32_t change(int32_t start, int32_t end) {
  return static_cast<int32_t>(static_cast<uint32_t>(end) - static_cast<uint32_t>(start));
}
int32_t wrappingAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// The integer tween of a motion: its start while the start lies ahead, its end once the
// duration has passed (also for a duration of 0 or less).
template <class Tween>
int32_t intValue(const Tween& m, int32_t elapsed) {
  if (elapsed < 0) [[unlikely]] return m.startValue;
  if (elapsed >= m.duration) [[unlikely]] return m.endValue;
  return wrappingAdd(m.startValue, tweenInt(change(m.startValue, m.endValue), elapsed, m.duration, m.easing));
}

// Whether EffectSkip keeps the sprite's cell (and quake) still.
bool effectSkipped(const Sprite* object) {
  return (object->flags & kSpriteWindowLayer) ? (g_effectSkip & 2) != 0 : (g_effectSkip & 1) != 0;
}

// The software cross-fade: the two images mixed into the front object's textures.
void crossFadeInSoftware(int n, SpriteSlot& slot, Motion* m, int weight) {
  Sprite* front = frontSprite(n);
  Sprite* back = backSprite(n);
  if (!front || !back || !front->pixels || !back->pixels) {
    m->duration = 0;
    g_motionS.retune(n);
    slot.switching = 0;
    return;
  }
  Image* mixed = createImage(front->cellWidth, front->cellHeight, 32);
  if (!mixed) return;
  slot.switching = weight;
  g_crossFadeImages(mixed, front->pixels, back->pixels, weight);
  writeSpriteTextures(&frontSprite(n), mixed->pixels, 0, mixed->width, mixed->height);
  freeImage(&mixed);
}

// The first step of an image switch whose image is not loaded yet.
void startSwitch(int n, SpriteSlot& slot, Motion* m) {
  setMotionSecondValue(*m, 1);
  const int32_t keepDelete = slot.deleteAfterMotion;
  Sprite* front = frontSprite(n);
  const int32_t width = front->imageWidth, height = front->imageHeight;
  const char* name = switchMotionName(*m);
  const char* second = switchMotionSecondName(*m);
  if (!loadQueuedSwitchImage(*m, slot, n, front->flags, width, height)) return;
  std::snprintf(slot.sourceName, sizeof slot.sourceName, "%s", name);
  if (second[0]) {
    std::snprintf(slot.secondName, sizeof slot.secondName, "%s", second);
    slot.faceOrKind[0] = static_cast<char>(kSourceSwitchNamed);
  } else {
    slot.faceOrKind[0] = static_cast<char>(kSourceSwitch);
  }
  for (Sprite* s : g_sprites[n]) {
    if (!s) continue;
    s->imageWidth = width;
    s->imageHeight = height;
  }
  slot.pending = kPendingSwitch;
  slot.switching = 1;
  slot.deleteAfterMotion = keepDelete;
}

}  // namespace

namespace {

// The float step with its field known, on the tween of the playing motion m: the value
// goes into both objects of the pair (first is there, the twin may be missing), which are
// asked to rebuild their transforms.
template <int Bit, float Sprite::*Field>
void stepFloat(MotionChain& map, int n, Motion* m, int32_t elapsed, Sprite* first, Sprite* twin) {
  const MotionTween& t = map.tween(n);
  const bool done = elapsed >= 0 && elapsed >= t.duration;
  float value;
  if (done) [[unlikely]] {
    value = static_cast<float>(t.endValue);
  } else {
    value = static_cast<float>(t.startValue);
    if (elapsed > 0) value += tweenFloat(change(t.startValue, t.endValue), elapsed, t.duration, t.easing);
  }
  value = floatMotionValue(Bit, value);
  first->*Field = value;
  first->transformDirty = 1;
  if (twin) {
    twin->*Field = value;
    twin->transformDirty = 1;
  }
  if (done) [[unlikely]] advanceMotionChain(Bit, n, map.chains[n], m);
}

// The alpha step on the tween t of the playing motion m (the motion itself, or the map's
// copy of it), into the pair as above and the tile colours.
template <class Tween>
inline void stepAlpha(const Tween& t, int n, Motion* m, int32_t elapsed, Sprite* first, Sprite* twin) {
  const int32_t alpha = intValue(t, elapsed);
  first->alpha = alpha;
  if (twin) twin->alpha = alpha;
  applySpriteAlpha(first, twin, true);
  if (elapsed >= 0 && elapsed >= t.duration) [[unlikely]] advanceMotionChain(kMotionA, n, g_motionA.chains[n], m);
}

// Sprite n's entry in the map of Bit, when it has one (mask: n's bit in the map's word w),
// for a sprite that keeps its image.
template <int Bit, float Sprite::*Field>
inline void stepFloatEntry(MotionChain& map, int w, uint64_t mask, int n, uint32_t now, Sprite* first,
                           Sprite* twin) {
  if (!(map.entries[w] & mask)) return;
  // The chain is looked up only when its motion ends.
  stepMotionEntry(map, Bit, n, nullptr, now, [&](int n, MotionList&, Motion* m, int32_t elapsed) {
    stepFloat<Bit, Field>(map, n, m, elapsed, first, twin);
  });
}

// The maps the walk below steps, in their order: X .. RZ, A.
MotionChain* const kFieldMaps[8] = {&g_motionX,  &g_motionY,  &g_motionW,  &g_motionH,
                                    &g_motionRX, &g_motionRY, &g_motionRZ, &g_motionA};
constexpr int kFieldBits[8] = {kMotionX, kMotionY, kMotionW, kMotionH, kMotionRX, kMotionRY, kMotionRZ, kMotionA};

// The entries of a sprite that lost its image: each is reported and dropped (an empty
// chain silently), in map order.
void dropLostSpriteEntries(int w, uint64_t mask, int n, const char* lost, uint32_t now) {
  for (int i = 0; i < 8; ++i)
    if (kFieldMaps[i]->entries[w] & mask)
      stepMotionEntry(*kFieldMaps[i], kFieldBits[i], n, lost, now, [](int, MotionList&, Motion*, int32_t) {});
}

// X .. RZ and A, sprite by sprite in ascending number with each sprite's properties in map
// order. Their steps write only their own sprite (never its objects or source), so the
// order between sprites changes nothing, whether the sprite lost its image is looked up
// once, and each sprite's lines are fetched once a frame rather than once per property.
// The playing motions are read from the maps' dense tweens, not from the chain nodes.
void stepSpriteFieldMaps(uint32_t now) {
  bool any = false;
  for (const MotionChain* map : kFieldMaps) any |= !map->empty();
  if (!any) return;
  for (int w = 0; w < MotionChain::kWords; ++w) {
    // The sprites of this word with an entry in any of the maps, and the maps with an entry
    // here (a step drops entries but never adds one): a sprite looks only at those.
    uint64_t sprites = 0;
    uint32_t maps = 0;
    for (int i = 0; i < 8; ++i) {
      sprites |= kFieldMaps[i]->entries[w];
      if (kFieldMaps[i]->entries[w]) maps |= 1u << i;
    }
    for (uint64_t bits = sprites; bits; bits &= bits - 1) {
      const int n = w * 64 + __builtin_ctzll(bits);
      const uint64_t mask = uint64_t{1} << (n & 63);
      // The objects of the sprite three numbers on are asked for now, so that their first
      // lines, which its steps write and read, have arrived when the walk gets there.
      if (n + 3 < kSpriteCount) {
        __builtin_prefetch(g_sprites[n + 3][0], 1);
        __builtin_prefetch(g_sprites[n + 3][1], 1);
      }
      if (const char* lost = spriteMotionsLost(n)) [[unlikely]] {
        dropLostSpriteEntries(w, mask, n, lost, now);
        continue;
      }
      // No step changes which objects the sprite has.
      Sprite* const first = g_sprites[n][0];
      Sprite* const twin = g_sprites[n][1];
      if (maps & 0x01) stepFloatEntry<kMotionX, &Sprite::x>(g_motionX, w, mask, n, now, first, twin);
      if (maps & 0x02) stepFloatEntry<kMotionY, &Sprite::y>(g_motionY, w, mask, n, now, first, twin);
      if (maps & 0x7C) {  // scale and rotation, rarer than moves and fades
        if (maps & 0x04) stepFloatEntry<kMotionW, &Sprite::scaleX>(g_motionW, w, mask, n, now, first, twin);
        if (maps & 0x08) stepFloatEntry<kMotionH, &Sprite::scaleY>(g_motionH, w, mask, n, now, first, twin);
        if (maps & 0x10) stepFloatEntry<kMotionRX, &Sprite::rotX>(g_motionRX, w, mask, n, now, first, twin);
        if (maps & 0x20) stepFloatEntry<kMotionRY, &Sprite::rotY>(g_motionRY, w, mask, n, now, first, twin);
        if (maps & 0x40) stepFloatEntry<kMotionRZ, &Sprite::rotZ>(g_motionRZ, w, mask, n, now, first, twin);
      }
      if ((maps & 0x80) && (g_motionA.entries[w] & mask)) {
        stepMotionEntry(g_motionA, kMotionA, n, nullptr, now, [&](int n, MotionList&, Motion* m, int32_t elapsed) {
          stepAlpha(g_motionA.tween(n), n, m, elapsed, first, twin);
        });
      }
    }
  }
}

template <MotionStep Step>
void stepMap(MotionChain& map, int bit, uint32_t now) {
  walkMotionMap(map, bit, now,
                [bit](int n, MotionList& chain, Motion* m, int32_t elapsed) { Step(bit, n, chain, m, elapsed); });
}

}  // namespace

// As a step of stepMotionMap, which runs it only for a sprite that keeps its image (its
// first object is there); the frame walk above runs the same step inline.
void stepAlphaMotion(int, int n, MotionList&, Motion* m, int32_t elapsed) {
  stepAlpha(*m, n, m, elapsed, g_sprites[n][0], g_sprites[n][1]);
}

void stepColourMotion(int bit, int n, MotionList& chain, Motion* m, int32_t elapsed) {
  const bool done = elapsed >= 0 && elapsed >= m->duration;
  uint32_t colour = static_cast<uint32_t>(m->endValue);
  if (!done) {
    colour = 0;
    for (int shift = 16; shift >= 0; shift -= 8) {
      const int32_t from = (m->startValue >> shift) & 0xFF, to = (m->endValue >> shift) & 0xFF;
      const int32_t delta = elapsed > 0 ? tweenInt(to - from, elapsed, m->duration, m->easing) : 0;
      colour |= static_cast<uint32_t>(from + delta) << shift;  // a channel may spill into the next
    }
  }
  setPairField(n, &Sprite::color, static_cast<int32_t>(colour | 0xFF000000u));
  if (done) advanceMotionChain(bit, n, chain, m);
}

void stepMaskMotion(int bit, int n, MotionList& chain, Motion* m, int32_t elapsed) {
  setPairField(n, &Sprite::maskValue2, motionSecondValue(*m));
  setPairField(n, &Sprite::maskValue1, intValue(*m, elapsed));
  if (elapsed >= 0 && elapsed >= m->duration) advanceMotionChain(bit, n, chain, m);
}

void stepCellMotion(int bit, int n, MotionList& chain, Motion* m, int32_t elapsed) {
  if (elapsed < 0 || elapsed < m->duration) return;
  Sprite* object = g_sprites[n][0];
  if (!effectSkipped(object) && m->endValue != object->cell) {
    if (g_sprites[n][1]) g_sprites[n][1]->cell = m->endValue;
    object->cell = m->endValue;
    setSpriteCell(&g_sprites[n][1], &g_sprites[n][0], m->endValue, true);
  }
  advanceMotionChain(bit, n, chain, m);
}

namespace {

// One step of the playing switch motion m; true when it ended and the chain moved on.
bool stepOneSwitch(int bit, int n, MotionList& chain, Motion* m, int32_t elapsed) {
  SpriteSlot& slot = g_spriteSlots[n];
  if (elapsed < 0 || slot.deleteAfterMotion != 0 || (slot.pending & kPendingDelete)) return false;
  if (elapsed >= m->duration) {
    // A delayed switch first stepped after its whole duration (a short one, 2 ms, always
    // is) loads its image now and completes at once, rather than ending without a switch.
    if (motionSecondValue(*m) == 0) startSwitch(n, slot, m);
    if (slot.switching != 0) {
      slot.switching = 0;
      slot.pending &= 0xF0F;
      slot.frontIndex ^= 1;
      // The new image's object holds the sprite's state as the commands gave it.
      if (Sprite* front = frontSprite(n)) {
        front->transformDirty = 1;
        applySpriteAlpha(front, nullptr, false);
      }
    }
    advanceMotionChain(bit, n, chain, m);
    return true;
  }
  if (motionSecondValue(*m) == 0) startSwitch(n, slot, m);
  // Only a switch under way cross-fades: a delayed switch's placeholder has none, and a
  // switch whose image failed to load has reported its error and stays on the old image.
  if (slot.switching == 0) return false;
  const int weight =
      static_cast<int>((static_cast<int64_t>(elapsed) * 256) / m->duration) | 1;
  if (weight == slot.switching) return false;
  if (g_pixelShaderVersion >= 2) {
    slot.switching = weight;
    return false;
  }
  crossFadeInSoftware(n, slot, m, weight);
  return false;
}

}  // namespace

void stepSwitchMotion(int bit, int n, MotionList& chain, Motion* m, int32_t elapsed) {
  const uint32_t now = m->startTime + static_cast<uint32_t>(elapsed);
  // A queued switch whose start has passed by now plays in this frame from where the clock
  // says (the chain keeps its start time), so a delay and fade over before a draw end at
  // it. Each motion steps once: a chain that wraps restarts at now and stops there.
  for (size_t left = chain.size(); stepOneSwitch(bit, n, chain, m, elapsed) && left > 1; --left) {
    Motion* next = g_motionS.playing(n);
    if (!next) return;
    m = next;
    elapsed = static_cast<int32_t>(now - m->startTime);
  }
}

void stepMotionMaps(uint32_t now) {
  stepSpriteFieldMaps(now);
  stepMap<stepCellMotion>(g_motionL, kMotionL, now);
  stepMap<stepColourMotion>(g_motionC, kMotionC, now);
  stepMap<stepMaskMotion>(g_motionM, kMotionM, now);
  stepMap<stepSwitchMotion>(g_motionS, kMotionS, now);
}
