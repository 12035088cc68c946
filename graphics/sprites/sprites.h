// The 1000 sprite numbers: one control record (SpriteSlot) and a pair of drawable
// objects (Sprite) per number, group membership and draw order, and the life cycle of
// the objects. Commands write the back object of a pair and leave a pending word in the
// slot; the commit (sprite_commit.h) copies or swaps the pair or deletes the sprite.
#pragma once
#include <boost/unordered/unordered_flat_map.hpp>
#include <cassert>
#include <cstddef>
#include <cstring>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <new>

#include "platform/gpu.h"

constexpr int kSpriteCount = 1000;
constexpr int kMaxSpriteTiles = 256;

// Pending bits of SpriteSlot::pending.
constexpr uint32_t kPendingState = 0x001;    // back state changed: copy it into the front
constexpr uint32_t kPendingAttached = 0x010; // back object newly attached: copy and swap
constexpr uint32_t kPendingNewImage = 0x020; // with 0x010: release the front's textures first
constexpr uint32_t kPendingSwitch = 0x040;   // image switch started: no swap while it runs
constexpr uint32_t kPendingDelete = 0x100;   // delete the sprite at the commit

// Source kinds (byte 0 of SpriteSlot::faceOrKind; string sprites are told by fontSize).
constexpr uint8_t kSourceImage = 0;
constexpr uint8_t kSourceSwitch = 1;
constexpr uint8_t kSourceMovie = 2;
constexpr uint8_t kSourceGroup = 4;
constexpr uint8_t kSourceSwitchNamed = 8;
constexpr uint8_t kSourceLogImage = 16;

// Flags given when a source is loaded (Sprite::flags).
constexpr uint32_t kSpriteMessageWindow = 0x001;
constexpr uint32_t kSpriteWindowLayer = 0x003;    // either bit: window-layer sprite
constexpr uint32_t kSpriteNoWindowQuake = 0x002;
constexpr uint32_t kSpriteNoCache = 0x004;        // also: group members placed in target pixels
constexpr uint32_t kSpriteNotSaved = 0x008;
constexpr uint32_t kSpriteNoStageQuake = 0x010;
constexpr uint32_t kSpriteNoScreenTransform = 0x020;
constexpr uint32_t kSpriteMipMapped = 0x040;
constexpr uint32_t kSpriteTrimVertical = 0x080;   // trimming mask 3
constexpr uint32_t kSpriteTrimHorizontal = 0x100; // trimming mask 12
constexpr uint32_t kSpriteNotInLog = 0x200;

// One queued change of a tweened property; graphics/motion/motion.h queues and plays them.
struct Motion {
  uint32_t startTime;
  int32_t timeOffset;
  uint32_t motionBits;  // 1 remove after one pass, 2 delete the sprite when the chain ends
  uint32_t repeatCount;
  int32_t startValue;
  int32_t endValue;
  int32_t duration;
  int32_t easing;
  uint8_t extra[164];
};
// Property bits (runningMotions bit and currentMotion index).
enum MotionBit : int {
  kMotionX = 0, kMotionY = 1, kMotionW = 2, kMotionH = 3, kMotionRX = 4, kMotionRY = 5, kMotionRZ = 6,
  kMotionA = 15, kMotionL = 16, kMotionC = 17, kMotionM = 18, kMotionS = 19,
};
// addIntMotion's property index (bit = index + 15).
enum IntMotionProperty : int { kIntA = 0, kIntL = 1, kIntC = 2, kIntM = 3, kIntS = 4 };

// The extra area: M's direction and S's started flag in its first word; S's image name
// (128 bytes) and second name (32 bytes) after it.
constexpr size_t kSwitchNameSize = 128, kSwitchSecondNameSize = 32;
int32_t motionSecondValue(const Motion& m);
void setMotionSecondValue(Motion& m, int32_t value);
char* switchMotionName(Motion& m);
char* switchMotionSecondName(Motion& m);
// Chain nodes start on a cache line, so that the leading fields of a motion, which the
// per-frame step reads, share one line.
template <class T>
struct MotionNodeAllocator {
  using value_type = T;
  MotionNodeAllocator() = default;
  template <class U>
  MotionNodeAllocator(const MotionNodeAllocator<U>&) {}
  T* allocate(size_t count) { return static_cast<T*>(::operator new(count * sizeof(T), std::align_val_t{64})); }
  void deallocate(T* p, size_t) { ::operator delete(p, std::align_val_t{64}); }
  template <class U>
  bool operator==(const MotionNodeAllocator<U>&) const { return true; }
};
using MotionList = std::list<Motion, MotionNodeAllocator<Motion>>;

// What the per-frame step reads of a playing motion, copied out of it into a dense array
// by sprite number (MotionChain::tween) so that the step walks contiguous records instead
// of the chain nodes.
struct MotionTween {
  uint32_t startTime;
  int32_t duration;
  int32_t startValue;
  int32_t endValue;
  int32_t easing;
};
inline bool sameTween(const MotionTween& t, const Motion& m) {
  return t.startTime == m.startTime && t.duration == m.duration && t.startValue == m.startValue &&
         t.endValue == m.endValue && t.easing == m.easing;
}

// One property's motion chains by sprite number: each number's queue of motions and the
// motion playing in it, and a bit per number that has an entry (an entry's chain may be
// empty until the next frame's step drops it). The per-frame walk reads the entry bits, the
// playing motions and their tweens, all contiguous, in ascending sprite number; the chains
// are lists so that a playing motion keeps its address while others are queued or removed.
// The playing motion is set through setPlaying, which copies its tween; a change to the
// playing motion's tween fields afterwards is followed by retune.
struct MotionChain {
  static constexpr int kWords = (kSpriteCount + 63) / 64;
  uint64_t entries[kWords];
  int32_t count;  // numbers with an entry
  MotionList chains[kSpriteCount];

  bool empty() const { return count == 0; }
  bool contains(int n) const {
    return n >= 0 && n < kSpriteCount && (entries[n >> 6] >> (n & 63) & 1) != 0;
  }
  // n's chain, or null without an entry.
  MotionList* find(int n) { return contains(n) ? &chains[n] : nullptr; }
  // n's chain, its entry made when missing; n must be a sprite number.
  MotionList& operator[](int n) {
    if (!contains(n)) {
      entries[n >> 6] |= uint64_t{1} << (n & 63);
      ++count;
    }
    return chains[n];
  }
  // The playing motion of n's chain (null when none), and its tween (valid while one plays).
  Motion* playing(int n) const { return current_[n]; }
  const MotionTween& tween(int n) const { return tweens_[n]; }
  void setPlaying(int n, Motion* m) {
    current_[n] = m;
    if (m) retune(n);
  }
  // The playing motion's tween fields were written: the copy follows.
  void retune(int n) {
    const Motion* m = current_[n];
    if (m) tweens_[n] = {m->startTime, m->duration, m->startValue, m->endValue, m->easing};
  }
  // Drops n's entry: its chain and its playing motion.
  void erase(int n);
  void clear();
  // f(n, chain) for each entry in ascending n; f may erase the entry it is given.
  template <class F>
  void forEach(F&& f) {
    for (int w = 0; w < kWords; ++w)
      for (uint64_t bits = entries[w]; bits; bits &= bits - 1) {
        const int n = w * 64 + __builtin_ctzll(bits);
        if (contains(n)) f(n, chains[n]);
      }
  }

 private:
  Motion* current_[kSpriteCount];
  MotionTween tweens_[kSpriteCount];
};
// The twelve property maps: X, Y, W, H, RX, RY, RZ, A, L, C, M, S.
extern MotionChain g_motionX, g_motionY, g_motionW, g_motionH, g_motionRX, g_motionRY, g_motionRZ;
extern MotionChain g_motionA, g_motionL, g_motionC, g_motionM, g_motionS;
extern MotionChain* const g_motionMaps[12];
// The map of a property bit (X .. RZ 0-6, A .. S 15-19).
inline MotionChain& motionMapOfBit(int bit) { return *g_motionMaps[bit < 7 ? bit : bit - 8]; }
// The motion playing in sprite n's chain of the property bit (null when none).
inline Motion* currentMotion(int bit, int n) { return motionMapOfBit(bit).playing(n); }
// Sprite numbers whose quake runs (the quake values live in the slot).
extern boost::unordered_flat_map<int32_t, int32_t> g_spriteQuakes;

// D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX2.
struct SpriteVertex {
  float x, y, z;
  uint32_t color;
  float u, v;          // drawn texture
  float maskU, maskV;  // mask texture
};
static_assert(sizeof(SpriteVertex) == 32);
// Template quad of a new tile: top-left, bottom-left, top-right, bottom-right.
extern const SpriteVertex kSpriteQuadTemplate[4];

// Cache-line aligned (objects come from zeroedSpriteMemory).
struct alignas(64) Sprite {
  // The fields the per-frame motion update and the draw touch on every sprite, kept
  // together in front of the tile quads whose colours an alpha change rewrites.
  float x, y;           // anchor position in game pixels
  float scaleX, scaleY;
  float rotX, rotY, rotZ;  // degrees
  int32_t alpha;        // 0-255
  uint32_t tileColor;   // the colour every corner of the tile quads holds
  int32_t cell;
  int32_t color;        // 0xRRGGBB
  int32_t maskValue1;   // mask progress
  int32_t transformDirty;
  int32_t tileCount;
  uint32_t flags;
  int32_t parent;       // group key; 0 the stage
  SpriteVertex vertices[kMaxSpriteTiles][4];
  float worldMatrix[16];
  float viewMatrix[16];
  float projectionMatrix[16];
  GpuTexture* textures[kMaxSpriteTiles];  // render-target sprite: textures[0] is the target
  GpuSurface* renderSurface;              // level 0 of a render-target sprite's texture
  GpuTexture* maskTextures[kMaxSpriteTiles];
  int32_t cellWidth, cellHeight;  // drawn size of one cell in source pixels
  int32_t blendMode;    // 1 by default
  int32_t shaderIndex;  // cross-fade shader choice
  int32_t maskMode;     // soft-edge width of the mask threshold; 0 without a mask
  int32_t maskValue2;   // mask direction
  int32_t tilesX, tilesY;
  int32_t texWidth, texHeight;  // one tile: its texture size; several: the tile limits
  int32_t tileTexWidth[kMaxSpriteTiles], tileTexHeight[kMaxSpriteTiles];
  int32_t anchorX, anchorY;  // 0 left/top, 1 centre, 2 right/bottom
  int32_t imageLeft, imageTop;      // Left and Top tags of the loaded image
  int32_t imageWidth, imageHeight;  // whole image (all cells)
  int32_t cellLayout;      // low 4 bits rows - 1, higher bits columns - 1
  int32_t resolutionKind;  // 0 display pixels, 1 game pixels, 2 high-resolution pixels
  int32_t tileWidth[kMaxSpriteTiles], tileHeight[kMaxSpriteTiles];  // image pixels per tile
  uint32_t* pixels;        // image buffer (allocImagePixels layout), owned
  int32_t textureLevels;  // levels of the tile textures (2 when mip-mapped), for reuse
};
static_assert(offsetof(Sprite, vertices) == 64, "the per-frame fields fill the first line");

struct alignas(64) SpriteSlot {
  // frontIndex, pending and the first bytes of sourceName share the line the per-frame
  // motion update reads (the playing motions are in the property maps).
  int32_t frontIndex;
  uint32_t pending;
  char sourceName[256];
  char secondName[32];
  char maskName[128];
  char faceOrKind[32];  // string sprite: font face; else byte 0 is the source kind
  int32_t maskX, maskY;
  int32_t fontSize;     // non-zero: a string sprite
  int32_t fontStyle;
  int32_t fontColor1, fontColor2, fontColor3;
  int32_t order;
  int32_t clipX, clipY, clipW, clipH;  // all 0: no clip; clipX -1 centres
  int32_t deleteAfterMotion;
  int32_t switching;
  uint32_t runningMotions;
  int32_t quakeAmplitudeX, quakeAmplitudeY;
  int32_t quakeRepeatX, quakeRepeatY;
  int32_t quakeEasingX, quakeEasingY;
  int32_t quakeWaveX, quakeWaveY;
  uint32_t quakeStartX, quakeStartY;
  int32_t quakePeriodX, quakePeriodY;
  float quakeOffsetX, quakeOffsetY;
  int32_t effectNegative, effectGray, effectRotation, effectBrightContrast;
  int32_t effectColor, effectHsl, effectBlur, effectMosaic;
};

inline uint8_t spriteSourceKind(const SpriteSlot& slot) { return static_cast<uint8_t>(slot.faceOrKind[0]); }

extern SpriteSlot g_spriteSlots[kSpriteCount];
extern Sprite* g_sprites[kSpriteCount][2];
// A member's draw-order key: order * 1024 + number (the number alone for order 0), in 64
// bits so that every 32-bit order a script or a save gives keeps its place.
using SpriteOrderKey = int64_t;
// Group key -> (member number -> order key); key 0 is the stage.
using SpriteMemberMap = boost::unordered_flat_map<int32_t, SpriteOrderKey>;
extern boost::unordered_flat_map<int32_t, SpriteMemberMap> g_spriteGroups;
// Group key -> (order key -> number), both in descending key order.
using SpriteOrderMap = std::map<SpriteOrderKey, int32_t, std::greater<SpriteOrderKey>>;
extern std::map<int32_t, SpriteOrderMap, std::greater<int32_t>> g_spriteOrder;

inline Sprite*& frontSprite(int n) { return g_sprites[n][g_spriteSlots[n].frontIndex]; }
inline Sprite*& backSprite(int n) { return g_sprites[n][g_spriteSlots[n].frontIndex ^ 1]; }
// The object the commands see: the back object while it waits to be swapped in.
inline Sprite* currentSprite(int n) {
  return (g_spriteSlots[n].pending & kPendingAttached) ? backSprite(n) : frontSprite(n);
}
inline bool validSpriteNumber(int n) { return n >= 0 && n < kSpriteCount; }

// Power-of-two ceiling: 1 << significant bits of v, halved when that is 2v; p(0) = 1.
int32_t powerOfTwoCeiling(int32_t v);
// The texture of a one-tile sprite of width x height: that size, or with pow2 the power-of-two
// ceilings (one square edge when the device takes only square textures).
void spriteTextureSize(int width, int height, bool pow2, int* tw, int* th);

// ---- Object life cycle (an object is passed as the address of its table entry) ----
bool createSprite(Sprite** entry, int width, int height, int flags);
bool createSpriteTexture(Sprite** entry, int width, int height, int flags);
bool createRenderSprite(Sprite** entry, int width, int height, int flags);
bool createBlankSprite(Sprite** entry, int width, int height, int cellLayout);
void releaseSpriteTextures(Sprite** entry);
void destroySprite(Sprite** entry);
void resetSpriteState(Sprite** entry, uint32_t flags);
void copySpriteState(Sprite** destination, Sprite** source);
// Tile i's quad from the template (white corners); the builders start every tile of an
// object so, which keeps the tiles coloured alike.
inline SpriteVertex* startTileQuad(Sprite* s, int i) {
  std::memcpy(s->vertices[i], kSpriteQuadTemplate, sizeof kSpriteQuadTemplate);
  s->tileColor = kSpriteQuadTemplate[0].color;
  return s->vertices[i];
}
// The colour into the corners of the object's tiles. Every writer of the corners' colours
// keeps tileColor, so tiles that hold the colour already are left alone: the frames of a
// fade that keep its alpha write no vertex lines.
inline void colourSpriteTiles(Sprite* object, uint32_t color) {
  const int count = object->tileCount < kMaxSpriteTiles ? object->tileCount : kMaxSpriteTiles;
  if (object->tileColor == color) {
#ifndef NDEBUG
    for (int i = 0; i < count; ++i)
      for (const SpriteVertex& v : object->vertices[i]) assert(v.color == color);
#endif
    return;
  }
  object->tileColor = color;
  for (int i = 0; i < count; ++i)
    for (SpriteVertex& v : object->vertices[i]) v.color = color;
}
// The object's alpha into its tile quads' colours; with both, the twin takes the alpha
// and the same colours.
inline void applySpriteAlpha(Sprite* object, Sprite* twin, bool both) {
  if (!object) return;
  const uint32_t color = (static_cast<uint32_t>(object->alpha) << 24) | 0xFFFFFFu;
  colourSpriteTiles(object, color);
  if (!both || !twin) return;
  twin->alpha = object->alpha;
  colourSpriteTiles(twin, color);
}

// Zero-filled object with anchors 1, 1; reports "Sprite Create" and gives null on failure.
Sprite* allocateSprite();
// Zero-filled, aligned memory for one object, or null (sprite_memory.cpp), and its release.
Sprite* zeroedSpriteMemory();
void releaseSpriteMemory(Sprite* s);

// ---- Registration ----
void attachSprite(Sprite** back, Sprite** front, SpriteSlot& slot, int n, uint32_t flags);
// Position, scale, rotation, alpha, colour, blend, mask and parent (not the image, its cell
// or its anchor); the caller rewrites the vertex colours.
void copyDrawnProperties(Sprite* to, const Sprite* from);
void spSetting(Sprite** back, Sprite** front, int n, uint32_t flags);
bool spSetting2(Sprite** built, Sprite** twin, SpriteSlot& slot, int n, int groupKey);
void registerNewSprite(Sprite** back, int n, uint32_t flags);
void registerSpriteOrder(SpriteSlot& slot, int n, int groupKey);
void prepareSlotForLoad(int n, SpriteSlot& slot);
// Before a new source goes into n: a sprite whose deletion waits for its motion goes now,
// otherwise a movie playing under n stops and goes (its worker would paint over the new
// source).
void endSlotSource(int n, SpriteSlot& slot);
// The deletion step of the commit: sprite n, its group's members and their members.
void deleteSprite(int n);
void releaseAllSprites();
// A device reset releases the group sprites' render targets and makes them again, empty
// (through g_rendererHooks, graphics/renderer_hooks.h); 0 when one could not be made.
int createGroupRenderTextures();
void releaseGroupRenderTextures();
// ---- Textures (sprite_textures.cpp) ----
// Cuts a width x height image into tile textures under the device's texture rules and
// uploads it; takes the pixel buffer (allocImagePixels layout) over on success. On
// failure the object is freed and its entry cleared; the buffer stays with the caller.
// source (or null): the image is read from there and copied into pixels in the same
// pass (a picture held by the image cache); pixels may then be the object's own buffer.
bool buildSpriteTextures(Sprite** entry, uint32_t* pixels, int width, int height, int cellLayout, int resolutionKind,
                         uint32_t flags, const uint32_t* source = nullptr);
// Whether a width x height image of that layout and flags is written into the object's
// existing textures (and may use its pixel buffer) instead of new ones.
bool spriteTexturesReusable(const Sprite* object, int width, int height, int cellLayout, uint32_t flags);
void buildSpriteMipLevel(Sprite** entry, int level);
// An image record that views the object's pixels (imageWidth x imageHeight, 32 bits, no
// tags); the pixels stay the object's.
struct Image;
Image spritePixelsImage(const Sprite* object);
// A width x height mask image into the mask textures (made when missing). A failed
// texture releases only the mask textures made in this call.
bool writeMaskTextures(Sprite** entry, const uint32_t* pixels, int width, int height);
// A width x height image into every tile texture of a sprite object at `level`.
void writeSpriteTextures(Sprite** entry, const uint32_t* pixels, int level, int width, int height);
// The same into another set of textures laid out like the object's tiles (its masks).
// copy (or null): a buffer of the image's layout that the pixels are copied into on the
// way, in the same pass.
void writeSpriteTileSet(const Sprite* object, GpuTexture* const* textures, const uint32_t* pixels, int level,
                        int width, int height, uint32_t* copy = nullptr);

// Every live object's matrices are rebuilt at the next draw (aspect change).
void markAllSpritesDirty();
