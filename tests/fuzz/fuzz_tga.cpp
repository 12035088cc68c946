// libFuzzer target: the TGA reader through loadImage and loadImageData.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "images/image.h"
#include "tests/fuzz/engine_setup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  prepareEngineForFuzzing();
  if (size > (1u << 24)) return 0;
  int width = 0, height = 0, bits = 0;
  loadHeader(data, int(size), &width, &height, &bits);
  // Larger pictures take the same paths and only measure the allocator and memset.
  if (int64_t(width) * int64_t(height) > (int64_t(1) << 14)) return 0;
  Image* image = loadImage(data, int(size));
  freeImage(&image);
  if (width > 0 && height > 0) {
    Image* target = createImage(width, height, 32);
    if (target) {
      // The caller's buffer: too small, exactly right, and none.
      size_t needed = size_t(bits) * size_t(width) * size_t(height) / 8;
      std::vector<uint8_t> buffer(needed + 1);
      loadImageData(target, data, int(size), buffer.data(), 1);
      loadImageData(target, data, int(size), buffer.data(), int(needed));
      loadImageData(target, data, int(size), nullptr, 0);
      freeImage(&target);
    }
  }
  return 0;
}
