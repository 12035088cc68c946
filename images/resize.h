// Resizing and reducing images: nearest pixel, bilinear (portable, vector and threaded)
// and the area average with its integer-factor kernels.
#pragma once
#include <cstdint>

struct Image;

// (target, source): fills the target's pixels from the source; 1 done, 0 failed.
using ResizeKernel = int (*)(Image* target, const Image* source);

// One band of target rows for a worker thread.
struct ResizeBandJob {
  Image* target;
  const Image* source;
  int firstRow;
  int endRow;                    // exclusive
  const int32_t* columnOffsets;  // byte offset of the left source pixel per target column
  const uint16_t* columnWeights; // 16-bit fraction per target column
};
using ResizeBandWorker = void (*)(const ResizeBandJob* job);

// (source pixels, target pixels, target width, target rows).
using ReduceFactorKernel = void (*)(const uint32_t* source, uint32_t* target, int targetWidth,
                                    int targetRows);

extern ResizeKernel g_reduceOps[3];   // 0 nearest, 1 bilinear, 2 area average
extern ResizeKernel g_enlargeOps[3];  // 0 nearest, 1 bilinear, 2 nearest
extern ResizeKernel g_bilinearResizeKernel;
extern ResizeBandWorker g_resizeBandWorker;
extern ReduceFactorKernel g_reduceWidthByFactor[11];   // index 1-10
extern ReduceFactorKernel g_reduceHeightByFactor[11];  // index 1-10

// kind: 0 percent, 1 pixels, 2 factors. Methods index g_reduceOps / g_enlargeOps.
int resizeImage(Image** target, const Image* source, double a, double b, int kind,
                int reduceMethod, int enlargeMethod);
int resizeImage2(Image** image, double a, double b, int kind, int reduceMethod,
                 int enlargeMethod);

int resizeNearest(Image* target, const Image* source);
int resizeBilinear(Image* target, const Image* source);          // 18 fraction bits
int resizeBilinearSse(Image* target, const Image* source);       // 16-bit arithmetic, SSE2
int resizeBilinearSsePortable(Image* target, const Image* source);  // its reference
int resizeBilinearThreaded(Image* target, const Image* source);
int reduceAreaAverage(Image* target, const Image* source);

void resizeBandWorker(const ResizeBandJob* job);
void resizeBandWorkerSse(const ResizeBandJob* job);
