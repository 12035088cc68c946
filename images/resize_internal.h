// The walk of the bilinear kernels shared by resize, rotate and their band workers.
#pragma once
#include <cstdint>
#include <thread>
#include <vector>

struct Image;

// Left column (or top row) and fraction of each target position: `bits` fraction bits
// (18 for the portable kernels, 16 for the vector ones), fractions of the 16-bit walk
// topping out at 65535.
struct BilinearAxis {
  std::vector<int32_t> index;
  std::vector<uint32_t> fraction;
};
void buildBilinearAxis(int sourceSize, int targetSize, int bits, BilinearAxis* axis);

// One position of the 16-bit walk (the vector kernels): left index and fraction.
void bilinearStep16(int sourceSize, int targetSize, int position, int32_t* index,
                    uint32_t* fraction);

// The 16-bit mix of four pixels (high halves of 16 x 16-bit products).
inline uint32_t mixPixels16(uint32_t p00, uint32_t p10, uint32_t p01, uint32_t p11, uint32_t fx,
                            uint32_t fy) {
  uint32_t out = 0;
  for (int sh = 0; sh < 32; sh += 8) {
    uint32_t a = (p00 >> sh) & 0xFF, b = (p10 >> sh) & 0xFF;
    uint32_t c = (p01 >> sh) & 0xFF, d = (p11 >> sh) & 0xFF;
    uint32_t top = ((a * (65535 - fx)) >> 16) + ((b * fx) >> 16);
    uint32_t bottom = ((c * (65535 - fx)) >> 16) + ((d * fx) >> 16);
    uint32_t v = ((top * (65535 - fy)) >> 16) + ((bottom * fy) >> 16);
    out |= (v > 255 ? 255 : v) << sh;
  }
  return out;
}

// The portable mix: horizontal weights on a 2^hbits scale, vertical on 2^vbits.
inline uint32_t mixPixels(uint32_t p00, uint32_t p10, uint32_t p01, uint32_t p11, uint32_t fx,
                          int hbits, uint32_t fy, int vbits) {
  uint32_t out = 0;
  uint32_t hx = 1u << hbits, vy = 1u << vbits;
  for (int sh = 0; sh < 32; sh += 8) {
    uint32_t a = (p00 >> sh) & 0xFF, b = (p10 >> sh) & 0xFF;
    uint32_t c = (p01 >> sh) & 0xFF, d = (p11 >> sh) & 0xFF;
    uint32_t top = (a * (hx - fx) + b * fx) >> hbits;
    uint32_t bottom = (c * (hx - fx) + d * fx) >> hbits;
    out |= ((top * (vy - fy) + bottom * fy) >> vbits) << sh;
  }
  return out;
}

// Runs `count` bands: the first count - 1 on new threads, the last on the caller, then
// waits for all of them.
template <typename Job, typename Worker>
void runBands(Job* jobs, int count, Worker worker) {
  std::vector<std::thread> threads;
  threads.reserve(count > 1 ? count - 1 : 0);
  for (int i = 0; i + 1 < count; ++i) threads.emplace_back(worker, &jobs[i]);
  worker(&jobs[count - 1]);
  for (auto& t : threads) t.join();
}

// Makes *target width x height with the source's bits: reused when it has that size (or
// always made anew when `fresh`). False when the allocation fails.
bool prepareResult(Image** target, const Image* source, int width, int height, bool fresh);
