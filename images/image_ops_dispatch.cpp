// Chooses the image kernels the processor allows: called by the CPU dispatch once the
// feature word and the worker count are final.
#include "images/blend.h"
#include "images/resize.h"
#include "images/rotate.h"
#include "runtime/cpu.h"

void selectImageKernels(uint32_t features) {
  bool avx2 = (features & kCpuAvx2) != 0;
  g_alphaBlendImage = blendAlpha;
  g_crossFadeImages = crossFadeImages;
  if (features & kCpuMmx) {
    g_alphaBlendImage = avx2 ? blendAlphaMmxAvx2 : blendAlphaMmx;
    g_crossFadeImages = avx2 ? crossFadeImagesAvx2 : crossFadeImagesMmx;
  }
  bool sse = (features & kCpuSse) != 0;
  g_bilinearResizeKernel = sse ? resizeBilinearSse : resizeBilinear;
  g_bilinearRotateKernel = sse ? rotateBilinearSse : rotateBilinear;
  g_resizeBandWorker = sse ? resizeBandWorkerSse : resizeBandWorker;
  g_rotateBandWorker = sse ? rotateBandWorkerSse : rotateBandWorker;
  bool threaded = g_workerCount > 1;
  g_reduceOps[1] = g_enlargeOps[1] = threaded ? resizeBilinearThreaded : g_bilinearResizeKernel;
  g_rotateOps[1] = threaded ? rotateBilinearThreaded : g_bilinearRotateKernel;
}
