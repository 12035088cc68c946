// The area-average reduction: each axis by its ratio in lowest terms, with dedicated
// kernels for the integer factors 1 to 10.
#include <cstring>
#include <vector>

#include "images/blend.h"
#include "images/image.h"
#include "images/resize.h"
#include "runtime/fastmath.h"

namespace {

// Sum of n bytes (or a weighted sum of total weight n) divided by n: shifts for powers of
// two, the divide tables where they exist, a division otherwise (all truncate alike).
inline uint32_t divideBy(uint32_t sum, uint32_t n) {
  // The cases give the same truncated quotient as sum / n. For 3, 5, 6, 7, 9 and 10,
  // g_divideByN[n] indexed by the sum replaces the division whenever that table pointer is not
  // null.
  switch (n) {
    case 1: return sum;
    case 2: return sum >> 1;
    case 4: return sum >> 2;
    case 8: return sum >> 3;
    case 3: case 5: case 6: case 7: case 9: case 10:
      return g_divideByN[n] ? g_divideByN[n][sum] : sum / n;
  }
  return sum / n;
}

// Averages `count` pixels `stride` words apart, each channel alone.
inline uint32_t averageRun(const uint32_t* p, int count, size_t stride, uint32_t n) {
  // Channels are summed separately in 32 bits. With n equal to count, each quotient is at most
  // 255, so the four shifted results never overlap: red bytes 10, 20 and 30 sum to 60 and give 20.
  uint32_t s[4] = {0, 0, 0, 0};
  for (int k = 0; k < count; ++k, p += stride)
    for (int c = 0; c < 4; ++c) s[c] += (*p >> (8 * c)) & 0xFF;
  return divideBy(s[0], n) | divideBy(s[1], n) << 8 | divideBy(s[2], n) << 16 |
         divideBy(s[3], n) << 24;
}

// Each source row is exactly N * targetWidth pixels, so the image is walked as one flat array.
// Target pixel i averages source pixels i*N to i*N+N-1, and these never straddle two rows.
template <int N>
void reduceWidthBy(const uint32_t* source, uint32_t* target, int targetWidth, int targetRows) {
  size_t count = static_cast<size_t>(targetWidth) * targetRows;
  if (N == 1) {
    memcpy(target, source, count * 4);
    return;
  }
  for (size_t i = 0; i < count; ++i) target[i] = averageRun(source + i * N, N, 1, N);
}

// The source has N * targetRows rows of targetWidth pixels. Target row y averages rows y*N to
// y*N+N-1 of the same column, stepping targetWidth words between them.
template <int N>
void reduceHeightBy(const uint32_t* source, uint32_t* target, int targetWidth, int targetRows) {
  if (N == 1) {
    memcpy(target, source, static_cast<size_t>(targetWidth) * targetRows * 4);
    return;
  }
  for (int y = 0; y < targetRows; ++y)
    for (int x = 0; x < targetWidth; ++x)
      target[static_cast<size_t>(y) * targetWidth + x] =
          averageRun(source + static_cast<size_t>(y) * N * targetWidth + x, N, targetWidth, N);
}

// Reduces one line of `length` target pixels by p / q (q > 1): every source pixel is cut
// into q parts and every target pixel takes p consecutive parts.
void reduceLineByRatio(const uint32_t* source, size_t sourceStride, size_t sourceCount,
                       uint32_t* target, size_t targetStride, int length, uint32_t p,
                       uint32_t q) {
  // i is the source pixel being consumed, and carry is how many of its q parts earlier target
  // pixels already took. Each target pixel's weights add up to p, so dividing by p averages.
  // Example with p=5, q=3: target 0 takes 3 parts of pixel 0 and 2 of pixel 1 (carry 2). Target 1
  // takes 1 of pixel 1, 3 of pixel 2 and 1 of pixel 3. Target 2 takes 2 of pixel 3 and 3 of pixel
  // 4.
  size_t i = 0;
  uint32_t carry = 0;
  for (int t = 0; t < length; ++t) {
    uint64_t s[4] = {0, 0, 0, 0};
    auto add = [&](uint32_t weight) {
      uint32_t v = i < sourceCount ? source[i * sourceStride] : 0;
      for (int c = 0; c < 4; ++c) s[c] += static_cast<uint64_t>((v >> (8 * c)) & 0xFF) * weight;
    };
    uint32_t remaining = p;
    add(q - carry);
    remaining -= q - carry;
    ++i;
    while (remaining > q) {
      add(q);
      remaining -= q;
      ++i;
    }
    add(remaining);
    // As p/q is in lowest terms and no larger than 1 when inverted, q > 1 means p > q, so
    // remaining ends between 1 and q. Equal to q means the pixel is used up.
    if (remaining == q) {
      ++i;
      carry = 0;
    } else {
      carry = remaining;
    }
    uint32_t out = 0;
    for (int c = 0; c < 4; ++c)
      out |= divideBy(static_cast<uint32_t>(s[c]), p) << (8 * c);
    target[static_cast<size_t>(t) * targetStride] = out;
  }
}

}  // namespace

ReduceFactorKernel g_reduceWidthByFactor[11] = {
    nullptr,           reduceWidthBy<1>, reduceWidthBy<2>, reduceWidthBy<3>,
    reduceWidthBy<4>,  reduceWidthBy<5>, reduceWidthBy<6>, reduceWidthBy<7>,
    reduceWidthBy<8>,  reduceWidthBy<9>, reduceWidthBy<10>,
};
ReduceFactorKernel g_reduceHeightByFactor[11] = {
    nullptr,            reduceHeightBy<1>, reduceHeightBy<2>, reduceHeightBy<3>,
    reduceHeightBy<4>,  reduceHeightBy<5>, reduceHeightBy<6>, reduceHeightBy<7>,
    reduceHeightBy<8>,  reduceHeightBy<9>, reduceHeightBy<10>,
};

// Width is reduced first into temp (tw by h), then height into target, each axis by its ratio in
// lowest terms. 640 to 480 gives p=4, q=3 and the part-splitting path; 640 to 320 gives p=2, q=1
// and the factor-2 kernel. A target larger than the source on either axis returns 0.
int reduceAreaAverage(Image* target, const Image* source) {
  int w = source->width, h = source->height, tw = target->width, th = target->height;
  if (tw > w || th > h) return 0;
  ensureAlphaTables();
  int gx = gcd(w, tw), gy = gcd(h, th);
  uint32_t p = static_cast<uint32_t>(w / gx), q = static_cast<uint32_t>(tw / gx);
  uint32_t r = static_cast<uint32_t>(h / gy), s = static_cast<uint32_t>(th / gy);
  std::vector<uint32_t> temp(static_cast<size_t>(tw) * h);
  if (q == 1 && p <= 10) {
    g_reduceWidthByFactor[p](source->pixels, temp.data(), tw, h);
  } else if (q == 1) {
    for (size_t i = 0, n = static_cast<size_t>(tw) * h; i < n; ++i)
      temp[i] = averageRun(source->pixels + i * p, static_cast<int>(p), 1, p);
  } else {
    for (int y = 0; y < h; ++y)
      reduceLineByRatio(source->pixels + static_cast<size_t>(y) * w, 1, static_cast<size_t>(w),
                        temp.data() + static_cast<size_t>(y) * tw, 1, tw, p, q);
  }
  if (s == 1 && r <= 10) {
    g_reduceHeightByFactor[r](temp.data(), target->pixels, tw, th);
  } else if (s == 1) {
    for (int y = 0; y < th; ++y)
      for (int x = 0; x < tw; ++x)
        target->pixels[static_cast<size_t>(y) * tw + x] =
            averageRun(temp.data() + static_cast<size_t>(y) * r * tw + x, static_cast<int>(r),
                       static_cast<size_t>(tw), r);
  } else {
    for (int x = 0; x < tw; ++x)
      reduceLineByRatio(temp.data() + x, static_cast<size_t>(tw), static_cast<size_t>(h),
                        target->pixels + x, static_cast<size_t>(tw), th, r, s);
  }
  return 1;
}
