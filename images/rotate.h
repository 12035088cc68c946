// Turning images: exact quarter turns and nearest or bilinear sampling at any angle.
#pragma once
#include <cstdint>

struct Image;

// (pointer to the target pointer, source, degrees, scale) -> 1 done, 0 failed.
using RotateKernel = int (*)(Image** target, const Image* source, double degrees, double scale);

// One band of target rows; positions and steps are 16.16 fixed point.
struct RotateBandJob {
  Image* target;
  const Image* source;
  int firstRow;
  int endRow;  // exclusive
  int32_t sinStep;
  int32_t cosStep;
  int32_t x0;
  int32_t y0;
};
using RotateBandWorker = void (*)(const RotateBandJob* job);

extern RotateKernel g_rotateOps[2];  // 0 nearest, 1 bilinear
extern RotateKernel g_bilinearRotateKernel;
extern RotateBandWorker g_rotateBandWorker;

int rotateImage(Image** target, const Image* source, double degrees, double scale, int method);
int rotateImage2(Image** image, double degrees, double scale, int method);

int rotateImage90(Image** target, const Image* source);
int rotateImage180(Image** target, const Image* source);
int rotateImage270(Image** target, const Image* source);

int rotateNearest(Image** target, const Image* source, double degrees, double scale);
int rotateBilinear(Image** target, const Image* source, double degrees, double scale);
int rotateBilinearSse(Image** target, const Image* source, double degrees, double scale);
int rotateBilinearSsePortable(Image** target, const Image* source, double degrees,
                              double scale);
int rotateBilinearThreaded(Image** target, const Image* source, double degrees, double scale);

void rotateBandWorker(const RotateBandJob* job);
void rotateBandWorkerSse(const RotateBandJob* job);
