// Chooses the image kernels the processor allows: called by the CPU dispatch once the
// feature word and the worker count are final.
#include "images/blend.h"
#include "runtime/cpu.h"

void selectImageKernels(uint32_t features) {
  g_alphaBlendImage = blendAlpha;
  g_crossFadeImages = crossFadeImages;
  if (features & kCpuMmx) {
    bool avx2 = (features & kCpuAvx2) != 0;
    g_alphaBlendImage = avx2 ? blendAlphaMmxAvx2 : blendAlphaMmx;
    g_crossFadeImages = avx2 ? crossFadeImagesAvx2 : crossFadeImagesMmx;
  }
}
