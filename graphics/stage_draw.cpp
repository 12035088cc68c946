// Stage draw.
#include "graphics/stage_draw.h"

#include "graphics/device.h"

// Sets linear mip, minification and magnification filtering on sampler stages 0 and 1 of the
// device; neither argument is read.
void drawStage(int, GpuSurface**) {
  for (uint32_t s = 0; s < 2; ++s) {
    gpuSetSamplerState(g_pDevice, s, kGpuSampMipFilter, kGpuTexfLinear);
    gpuSetSamplerState(g_pDevice, s, kGpuSampMinFilter, kGpuTexfLinear);
    gpuSetSamplerState(g_pDevice, s, kGpuSampMagFilter, kGpuTexfLinear);
  }
}
