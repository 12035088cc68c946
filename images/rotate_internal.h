// Geometry and pixel access shared by the rotate kernels.
#pragma once
#include <cstddef>
#include <cstdint>

#include "images/image.h"
#include "images/rotate.h"

struct RotateGeometry {
  int width, height;          // result size
  int64_t sinStep, cosStep;   // S and C in the kernel's fixed point
  int64_t x0, y0;             // start of the first row
};

// Result size, steps and start for `bits` fraction bits (18 portable, 16 vector) with the
// centring offsets of the bilinear kernels.
bool rotateGeometry(const Image* source, double degrees, double scale, int bits,
                    RotateGeometry* g);
// A source pixel, 0 outside the image.
uint32_t rotatePixelAt(const Image* source, int64_t sx, int64_t sy);
// The 16-bit rotation as one band of the whole result, run by worker.
int rotateInOneBand(Image** target, const Image* source, double degrees, double scale,
                    RotateBandWorker worker);
// Rows of a 16-bit band job, pixel by pixel.
void rotateBandRows16(const RotateBandJob* job);

// The 16-bit band walk shared by the per-pixel reference and the vector worker:
// mix(sx, sy, fx, fy) gives a position whose neighbourhood touches the source (sx, sy its
// whole part, fx, fy its 16-bit fraction); every other position is 0.
template <class Mix>
void walkRotateBand16(const RotateBandJob* job, Mix mix) {
  int w = job->source->width, h = job->source->height, tw = job->target->width;
  int64_t x0 = int64_t(job->x0) - int64_t(job->firstRow) * job->sinStep;
  int64_t y0 = int64_t(job->y0) + int64_t(job->firstRow) * job->cosStep;
  for (int r = job->firstRow; r < job->endRow; ++r) {
    int64_t x = x0, y = y0;
    uint32_t* d = job->target->pixels + static_cast<size_t>(r) * tw;
    for (int c = 0; c < tw; ++c, x += job->cosStep, y += job->sinStep) {
      uint32_t out = 0;
      if (!(x < -65536 || (x >> 16) >= w || y < -65536 || (y >> 16) >= h))
        out = mix(x >> 16, y >> 16, static_cast<uint32_t>(x & 0xFFFF), static_cast<uint32_t>(y & 0xFFFF));
      d[c] = out;
    }
    x0 -= job->sinStep;
    y0 += job->cosStep;
  }
}
