// libFuzzer target: the BMP reader through loadBmpImage and decodeBmpData.
#include <cstddef>
#include <cstdint>

#include "images/bmp.h"
#include "images/image.h"
#include "tests/fuzz/engine_setup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  prepareEngineForFuzzing();
  // Skips inputs over 16 MiB, so each int(size) cast below fits in an int.
  if (size > (1u << 24)) return 0;
  int width = 0, height = 0, bits = 0;
  readBmpHeader(data, int(size), &width, &height, &bits);
  Image* image = loadBmpImage(data, int(size));
  freeImage(&image);
  // Builds a 32-bit record from the header's own size, capped at 1 << 22 pixels (for example 2048
  // x 2048), and decodes into it directly; the 64-bit product keeps the check from overflowing.
  if (width > 0 && height > 0 && int64_t(width) * height <= (int64_t(1) << 22)) {
    Image* same = createImage(width, height, 32);
    if (same) decodeBmpData(same, data, int(size));
    freeImage(&same);
  }
  return 0;
}
