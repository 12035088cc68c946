// libFuzzer target: the PNG reader (text chunks, libpng over memory) and the grey-plane
// reader of the JPEG alpha container. Chunk checksums are set right before decoding, so
// the mutations reach past the CRC checks into the chunk handlers and the inflater.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "images/image.h"
#include "images/png.h"
#include "tests/fuzz/engine_setup.h"

namespace {

uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

void fixChecksums(std::vector<uint8_t>& d) {
  size_t at = 8;
  while (at + 12 <= d.size()) {
    uint32_t length = be32(&d[at]);
    if (length > d.size() - at - 12) break;
    uint32_t sum = uint32_t(crc32(crc32(0, nullptr, 0), &d[at + 4], length + 4));
    for (int i = 0; i < 4; ++i) d[at + 8 + length + i] = uint8_t(sum >> (24 - 8 * i));
    at += size_t(length) + 12;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
  prepareEngineForFuzzing();
  if (size > (1u << 24)) return 0;
  std::vector<uint8_t> copy(input, input + size);
  fixChecksums(copy);
  const uint8_t* data = copy.data();
  int width = 0, height = 0, bits = 0;
  readPngHeader(data, int(size), &width, &height, &bits);
  Image* image = loadPngImage(data, int(size));
  freeImage(&image);
  if (width > 0 && height > 0 && int64_t(width) * height <= (int64_t(1) << 18)) {
    // A record of another size than the file's, and the grey plane of the file's size.
    Image* other = createImage(width, height > 1 ? height - 1 : 2, 32);
    if (other) decodePngData(other, data, int(size));
    freeImage(&other);
    std::vector<unsigned char> plane(size_t(width) * size_t(height));
    decodeGreyPng(data, size, plane.data(), width, height);
  }
  return 0;
}
