// libFuzzer target: the JPEG reader with its position segment and alpha container.
#include <cstddef>
#include <cstdint>

#include "images/image.h"
#include "images/jpeg.h"
#include "tests/fuzz/engine_setup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  prepareEngineForFuzzing();
  if (size > (1u << 24)) return 0;
  int width = 0, height = 0, bits = 0;
  readJpegHeader(data, int(size), &width, &height, &bits);
  if (int64_t(width) * int64_t(height) > (int64_t(1) << 22)) return 0;
  Image* image = loadJpegImage(data, int(size));
  freeImage(&image);
  if (width > 0 && height > 0) {
    // A record whose size disagrees with the file.
    Image* other = createImage(width + 1, height, 24);
    if (other) decodeJpegData(other, data, int(size));
    freeImage(&other);
  }
  return 0;
}
