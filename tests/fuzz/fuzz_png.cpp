// libFuzzer target: the PNG reader (text chunks, libpng over memory) and the grey-plane
// reader of the JPEG alpha container.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "images/image.h"
#include "images/png.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 24)) return 0;
  int width = 0, height = 0, bits = 0;
  readPngHeader(data, int(size), &width, &height, &bits);
  Image* image = loadPngImage(data, int(size));
  freeImage(&image);
  if (width > 0 && height > 0 && int64_t(width) * height <= (int64_t(1) << 22)) {
    // A record of another size than the file's, and the grey plane of the file's size.
    Image* other = createImage(width, height > 1 ? height - 1 : 2, 32);
    if (other) decodePngData(other, data, int(size));
    freeImage(&other);
    std::vector<unsigned char> plane(size_t(width) * size_t(height));
    decodeGreyPng(data, size, plane.data(), width, height);
  }
  return 0;
}
