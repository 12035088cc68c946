// Backlog snapshots of sprites and the rebuild of a sprite from one (see log_image.h).
#include "graphics/sprites/log_image.h"

#include <cmath>
#include <cstring>

#include "graphics/sprites/sprite_geometry.h"
#include "graphics/sprites/sprite_images.h"
#include "graphics/sprites/sprite_movie_hooks.h"
#include "images/image.h"
#include "runtime/dbcs.h"
#include "runtime/screen_state.h"

namespace {

// A sprite carrying any one of these three flags is left out by spriteShowsInLog.
constexpr uint32_t kNotInSnapshot = kSpriteMessageWindow | kSpriteNoWindowQuake | kSpriteNotInLog;

// The last queued motion of a running property of n, or null.
const Motion* restingMotion(int n, int bit) {
  // A clear running bit means the property is at rest, so the current value is used. Otherwise the
  // last motion queued for n on that property is returned, because its end value is where the
  // property settles.
  if (!(g_spriteSlots[n].runningMotions & (1u << bit))) return nullptr;
  const MotionList* chain = motionMapOfBit(bit).find(n);
  return !chain || chain->empty() ? nullptr : &chain->back();
}

int32_t restingInt(int n, int bit, int32_t current) {
  const Motion* m = restingMotion(n, bit);
  return m ? m->endValue : current;
}

// The value is negated and truncated to a whole degree, then reduced with C++ %, which keeps the
// sign. For example, 450 gives -450 % 360 = -90, and 12.7 gives -12. buildSpriteFromLogImage
// negates the stored value again, so these come back as 90 and 12.
int16_t restingRotation(int n, int bit, float current) {
  const Motion* m = restingMotion(n, bit);
  const float value = m ? static_cast<float>(m->endValue) : current;
  return static_cast<int16_t>(static_cast<int>(-value) % 360);
}

// A motion's end value is taken as already being in hundredths. A current float scale is
// multiplied by 100 and rounded, so 1.5 is stored as 150.
int16_t restingScale(int n, int bit, float current) {
  const Motion* m = restingMotion(n, bit);
  return static_cast<int16_t>(m ? m->endValue : static_cast<int32_t>(std::lround(current * 100.0f)));
}

// Copies a name into a field of size bytes, cut on a character boundary.
void copyName(char* field, int size, const char* name) {
  // Counts the bytes that fit in size - 1, leaving room for the terminator. A lead byte that has a
  // following byte counts as two, so a pair never gets split. For example, with size 4 and "ab"
  // followed by a pair, the count stops at 2, because 2 + 2 > 3.
  int n = 0;
  while (name[n]) {
    const int step = isLeadByte(static_cast<unsigned char>(name[n])) && name[n + 1] ? 2 : 1;
    if (n + step > size - 1) break;
    n += step;
  }
  std::memcpy(field, name, static_cast<size_t>(n));
  // Zeros the rest of the field; since n is at most size - 1, the field always ends in a
  // terminator.
  std::memset(field + n, 0, static_cast<size_t>(size - n));
}

// The object keeps the pixel buffer; only the record goes.
void handOverPixels(Image** image) {
  (*image)->pixels = nullptr;
  freeImage(image);
}

// A false return from the hook makes spriteShowsInLog drop the movie.
bool movieLoop(int n, int32_t* loop) {
  return g_spriteMovieHooks.loopValue(n, loop);
}

// The size word's dimension: a group target's image size, an image switch's cell size
// (in game pixels for a high-resolution image), else 0.
void snapshotSize(const Sprite* s, uint8_t kind, int* width, int* height) {
  *width = *height = 0;
  if (kind == kSourceGroup) {
    *width = s->imageWidth;
    *height = s->imageHeight;
  } else if (kind == kSourceSwitch || kind == kSourceSwitchNamed) {
    *width = s->cellWidth;
    *height = s->cellHeight;
    // A high-resolution cell is stored in game pixels. For example, 512 with g_assetScale 2.0 is
    // stored as 256. The > 0 check keeps the division away from zero.
    if (s->resolutionKind == 2 && g_assetScale > 0.0f) {
      *width = static_cast<int>(static_cast<float>(*width) / g_assetScale);
      *height = static_cast<int>(static_cast<float>(*height) / g_assetScale);
    }
  }
}

}  // namespace

bool spriteShowsInLog(int n) {
  if (!validSpriteNumber(n)) return false;
  const SpriteSlot& slot = g_spriteSlots[n];
  const Sprite* s = frontSprite(n);
  if (!s || s->alpha == 0 || (s->flags & kNotInSnapshot)) return false;
  if (slot.deleteAfterMotion != 0 || (slot.pending & kPendingDelete)) return false;
  if (spriteSourceKind(slot) == kSourceMovie) {
    int32_t loop = 0;
    // The movie counts only when the hook succeeds and reports a loop value of 0 or less.
    return movieLoop(n, &loop) && loop <= 0;
  }
  return true;
}

bool spriteLoopsEndlessly(int n) {
  if (!validSpriteNumber(n)) return false;
  const SpriteSlot& slot = g_spriteSlots[n];
  // Only these twelve property bits are checked. Each one looks at the motion currently running,
  // not at the last one queued.
  for (int bit : {0, 1, 2, 3, 4, 5, 6, 15, 16, 17, 18, 19}) {
    if (!(slot.runningMotions & (1u << bit))) continue;
    const Motion* current = currentMotion(bit, n);
    if (current && current->repeatCount == 0) return true;
  }
  int32_t loop = 0;
  return spriteSourceKind(slot) == kSourceMovie && movieLoop(n, &loop) && loop > 0;
}

void snapshotSprite(int n, LogImage* r) {
  if (!validSpriteNumber(n)) return;
  const SpriteSlot& slot = g_spriteSlots[n];
  const Sprite* s = frontSprite(n);
  const uint8_t kind = spriteSourceKind(slot);
  if (!s) return;
  // The two reserved fields are saved before the memset clears the record, then put back. This way
  // a caller's values in them survive.
  const int16_t keepReserved1 = r->reserved1, keepReserved2 = r->reserved2;
  std::memset(r, 0, sizeof *r);
  r->reserved1 = keepReserved1;
  r->reserved2 = keepReserved2;
  // A group render target has no source name, so it is stored as "a". recordCount treats an empty
  // imageName as the end of the list, so a group still needs a non-empty name here.
  copyName(r->imageName, sizeof r->imageName, kind == kSourceGroup ? "a" : slot.sourceName);
  copyName(r->secondName, sizeof r->secondName, slot.secondName);
  copyName(r->maskName, sizeof r->maskName, slot.maskName);
  r->x = static_cast<int16_t>(restingInt(n, kMotionX, static_cast<int32_t>(s->x)));
  r->y = static_cast<int16_t>(restingInt(n, kMotionY, static_cast<int32_t>(s->y)));
  r->scaleX = restingScale(n, kMotionW, s->scaleX);
  r->scaleY = restingScale(n, kMotionH, s->scaleY);
  r->rotX = restingRotation(n, kMotionRX, s->rotX);
  r->rotY = restingRotation(n, kMotionRY, s->rotY);
  r->rotZ = restingRotation(n, kMotionRZ, s->rotZ);
  r->clipX = static_cast<int16_t>(slot.clipX);
  r->clipY = static_cast<int16_t>(slot.clipY);
  r->clipW = static_cast<int16_t>(slot.clipW);
  r->clipH = static_cast<int16_t>(slot.clipH);
  r->maskX = static_cast<int16_t>(slot.maskX);
  r->maskY = static_cast<int16_t>(slot.maskY);
  int width = 0, height = 0;
  snapshotSize(s, kind, &width, &height);
  // The low 2 bits hold the anchor and the size sits above them. For example, width 640 with
  // anchor 1 gives 2561. Only 14 bits of size fit in the uint16_t.
  r->sizeAnchorX = static_cast<uint16_t>((width << 2) | (s->anchorX & 3));
  r->sizeAnchorY = static_cast<uint16_t>((height << 2) | (s->anchorY & 3));
  // While a cell motion is queued the cell is stored as 0. Otherwise cell 3 with layout 5 packs to
  // 0x0305.
  const int cell = restingMotion(n, kMotionL) ? 0 : s->cell;
  r->cellInfo = static_cast<uint16_t>((cell << 8) | (s->cellLayout & 0xFF));
  r->alpha = static_cast<uint8_t>(restingInt(n, kMotionA, s->alpha));
  // The low nibble holds the kind and the high nibble the blend mode; the rebuild reads them back
  // as & 0xF and >> 4.
  r->kindBlend = static_cast<uint8_t>(kind | (s->blendMode << 4));
  // Rotation goes in the low bits, gray in bit 3 and negative in bit 4. For example, negative 1,
  // gray 1 and rotation 2 give (3 << 3) | 2 = 26. The rebuild reads only rotation & 3.
  r->effectFlags = static_cast<uint8_t>(
      ((((slot.effectNegative & 0xFF) * 2) | (slot.effectGray & 0xFF)) << 3) | (slot.effectRotation & 0xFF));
  int32_t mask1 = s->maskValue1, mask2 = s->maskValue2;
  // A running mask motion supplies both values: its end value and its second value.
  if (const Motion* m = restingMotion(n, kMotionM)) {
    mask1 = m->endValue;
    mask2 = motionSecondValue(*m);
  }
  // Bits 0-9 hold the mode, bits 10-19 hold value 1, and bits 20-31 hold value 2, which keeps 12
  // bits.
  r->maskPacked = ((static_cast<uint32_t>(mask2) << 10 | (static_cast<uint32_t>(mask1) & 0x3FF)) << 10) |
                  (static_cast<uint32_t>(s->maskMode) & 0x3FF);
  // Only a group keeps its flags & 0xC layer bits; they land in the top nibble. For example, layer
  // 0x4 and sprite 7 give 0x40070000 before the parent is added. The rebuild reads idPacked >> 28
  // = 4 as the object's flags, and drawImageLog matches members through the sprite number in bits
  // 16-27.
  const uint32_t layer = kind == kSourceGroup ? (s->flags & 0xC) : 0;
  r->idPacked = ((layer << 12 | static_cast<uint32_t>(n)) << 16) | (static_cast<uint32_t>(s->parent) & 0xFFFF);
  r->colorPacked = static_cast<uint32_t>(s->shaderIndex) << 24 | (static_cast<uint32_t>(s->color) & 0xFFFFFF);
  r->effects[0] = slot.effectBrightContrast;
  r->effects[1] = slot.effectColor;
  r->effects[2] = slot.effectHsl;
  r->effects[3] = slot.effectBlur;
  r->effects[4] = slot.effectMosaic;
}

bool buildSpriteFromLogImage(const LogImage& r, Sprite** object, SpriteSlot& slot) {
  // The names go into the slot first, because the loaders below read slot.sourceName and
  // slot.maskName.
  copyName(slot.sourceName, sizeof slot.sourceName, r.imageName);
  copyName(slot.secondName, sizeof slot.secondName, r.secondName);
  copyName(slot.maskName, sizeof slot.maskName, r.maskName);
  slot.maskX = r.maskX;
  slot.maskY = r.maskY;
  slot.clipX = r.clipX;
  slot.clipY = r.clipY;
  slot.clipW = r.clipW;
  slot.clipH = r.clipH;
  slot.effectRotation = r.effectFlags & 3;
  slot.effectGray = (r.effectFlags >> 3) & 1;
  slot.effectNegative = (r.effectFlags >> 4) & 1;
  slot.effectBrightContrast = r.effects[0];
  slot.effectColor = r.effects[1];
  slot.effectHsl = r.effects[2];
  slot.effectBlur = r.effects[3];
  slot.effectMosaic = r.effects[4];
  // The flags are just the stored layer bits, or 0 for anything but a group.
  const uint32_t flags = r.idPacked >> 28;
  const int kind = r.kindBlend & 0xF;
  const int width = r.sizeAnchorX >> 2, height = r.sizeAnchorY >> 2;
  if (kind == kSourceSwitch) {
    int w = width, h = height, loaded = 1;
    Image* image = loadImage3(slot.sourceName, slot, &w, &h, &loaded);
    if (!image) return false;
    // If the textures cannot be built, the whole image is freed here. On success, handOverPixels
    // keeps the pixels for the object.
    if (!buildSpriteTextures(object, image->pixels, image->width, image->height, 0, loaded, flags)) {
      freeImage(&image);
      return false;
    }
    handOverPixels(&image);
    (*object)->imageWidth = width;
    (*object)->imageHeight = height;
  } else if (kind == kSourceMovie) {
    int resolution = 1;
    Image* image = g_spriteMovieHooks.firstFrame(slot.sourceName, &resolution);
    if (!image) return false;
    if (!buildSpriteTextures(object, image->pixels, image->width, image->height, 0, resolution, flags)) {
      freeImage(&image);
      return false;
    }
    handOverPixels(&image);
  } else if (kind == kSourceGroup) {
    // A group is rebuilt as an empty render target of the stored size; drawImageLog draws its
    // members into it.
    if (!createRenderSprite(object, width, height, static_cast<int>(flags))) return false;
  } else {
    const int layout = r.cellInfo & 0xFF;
    if (loadSpriteImage(slot.sourceName, object, slot, layout, flags) == 0 || !*object) return false;
    // The cell comes from the top byte of cellInfo, after loadSpriteImage has applied the layout
    // from the low byte.
    setSpriteCell(nullptr, object, r.cellInfo >> 8, false);
  }
  Sprite* s = *object;
  // These flags replace whatever flags the loader gave the object.
  s->flags = flags;
  if (slot.maskName[0]) loadTexture2(object, slot, slot.maskX, slot.maskY);
  s->alpha = r.alpha;
  s->blendMode = r.kindBlend >> 4;
  // This runs after both alpha and blend mode are set, so it sees the restored values.
  applySpriteAlpha(s, nullptr, false);
  s->shaderIndex = static_cast<int32_t>(r.colorPacked >> 24);
  s->color = static_cast<int32_t>(r.colorPacked & 0xFFFFFF);
  s->x = r.x;
  s->y = r.y;
  s->scaleX = static_cast<float>(r.scaleX) / 100.0f;
  s->scaleY = static_cast<float>(r.scaleY) / 100.0f;
  // Negating again undoes the sign flip that restingRotation made.
  s->rotX = -static_cast<float>(r.rotX);
  s->rotY = -static_cast<float>(r.rotY);
  s->rotZ = -static_cast<float>(r.rotZ);
  setSpriteAnchor(object, static_cast<float>(r.sizeAnchorX & 3), static_cast<float>(r.sizeAnchorY & 3));
  s->parent = static_cast<int32_t>(r.idPacked & 0xFFFF);
  s->maskValue2 = static_cast<int32_t>(r.maskPacked >> 20);
  s->maskValue1 = static_cast<int32_t>((r.maskPacked >> 10) & 0x3FF);
  s->maskMode = static_cast<int32_t>(r.maskPacked & 0x3FF);
  // Position, scale and anchor were written directly, so the transform is flagged to be rebuilt.
  s->transformDirty = 1;
  slot.faceOrKind[0] = static_cast<char>(kind);
  // The stored size is written back after loading. A group gets it as its image size and a switch
  // as its cell size; a high-resolution switch's cell size stays in game pixels.
  if (kind == kSourceGroup) {
    s->imageWidth = width;
    s->imageHeight = height;
  } else if (kind == kSourceSwitch || kind == kSourceSwitchNamed) {
    s->cellWidth = width;
    s->cellHeight = height;
  }
  return true;
}
