// The backlog picture of an entry: its sprite snapshots rebuilt one at a time into
// temporary objects and drawn into a render target (see stage_draw.h).
#include "graphics/device.h"
#include "graphics/sprites/log_image.h"
#include "graphics/sprites/stage_draw.h"

namespace {

void setLogSamplersLinear() {
  for (uint32_t s = 0; s < 2; ++s) {
    gpuSetSamplerState(g_pDevice, s, kGpuSampMipFilter, kGpuTexfLinear);
    gpuSetSamplerState(g_pDevice, s, kGpuSampMinFilter, kGpuTexfLinear);
    gpuSetSamplerState(g_pDevice, s, kGpuSampMagFilter, kGpuTexfLinear);
  }
}

struct Frame {
  float halfWidth, halfHeight, aspect;
};

// For example, 1280 x 720 gives 640, 360 and about 1.78. A zero height gives aspect 1 instead of
// dividing by zero.
Frame frameOf(int width, int height) {
  return {static_cast<float>(width) * 0.5f, static_cast<float>(height) * 0.5f,
          height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f};
}

// After drawing, the object's textures are released so the same temporary can take the next
// record.
void blit(Sprite** object, SpriteSlot& slot, const Frame& frame, uint32_t parentFlag) {
  blitAlphaImageToScreen(object, object, slot, &frame.halfWidth, &frame.halfHeight, &frame.aspect, 0, parentFlag);
  releaseSpriteTextures(object);
}

// Stops at the first empty imageName or after 16 records.
int recordCount(const LogImage* records) {
  int n = 0;
  while (n < kLogImagesPerEntry && records[n].imageName[0]) ++n;
  return n;
}

}  // namespace

void drawImageLog(Sprite** target, const LogImage* records) {
  if (!target || !*target || !(*target)->renderSurface || !records) return;
  setLogSamplersLinear();
  Sprite* temporary[2] = {nullptr, nullptr};
  SpriteSlot slots[2] = {};
  const Frame frame = frameOf((*target)->cellWidth, (*target)->cellHeight);
  // The caller's render target is saved here and restored at the end.
  GpuSurface* previous = gpuGetRenderTarget(g_pDevice);
  gpuSetRenderTarget(g_pDevice, 0, (*target)->renderSurface);
  const int count = recordCount(records);
  for (int i = 0; i < count; ++i) {
    const LogImage& r = records[i];
    // A record with a non-zero parent is a group member. It is drawn only inside its group below,
    // never directly.
    if ((r.idPacked & 0xFFFF) != 0) continue;
    slots[0] = SpriteSlot{};
    if (!buildSpriteFromLogImage(r, &temporary[0], slots[0])) continue;
    if (r.kindBlend & kSourceGroup) {
      Sprite* group = temporary[0];
      const Frame groupFrame = frameOf(group->texWidth, group->texHeight);
      // The group's own target is cleared to transparent, then every record whose parent equals
      // the group's sprite number is drawn into it.
      gpuSetRenderTarget(g_pDevice, 0, group->renderSurface);
      gpuClear(g_pDevice, nullptr, kGpuClearTarget, 0x00000000u, 1.0f);
      const uint32_t key = (r.idPacked >> 16) & 0xFFF;
      for (int k = 0; k < count; ++k) {
        const LogImage& m = records[k];
        if ((m.idPacked & 0xFFFF) != key) continue;
        slots[1] = SpriteSlot{};
        if (buildSpriteFromLogImage(m, &temporary[1], slots[1]))
          blit(&temporary[1], slots[1], groupFrame, group->flags & kSpriteNoCache);
      }
      gpuSetRenderTarget(g_pDevice, 0, (*target)->renderSurface);
    }
    // The group, or a plain sprite, is drawn into the entry's target last, after its members have
    // been composed.
    blit(&temporary[0], slots[0], frame, 0);
  }
  // Both temporaries are destroyed only once, after the loop.
  destroySprite(&temporary[0]);
  destroySprite(&temporary[1]);
  if (previous) gpuSetRenderTarget(g_pDevice, 0, previous);
}
