// TGA codec: reading from memory for the file front, writing to a file for saveImage.
#include "images/tga.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "images/image_ops_limits.h"
#include "images/tga_library.h"
#include "images/tlg_messages.h"

// Accepts more than 16 bytes with colour map type 0 or 1, image type 0, 1, 2, 3, 9, 10 or 11, and
// a depth byte of 8, 15, 16, 24 or 32.
bool passesTgaTest(const uint8_t* d, int size) {
  if (!d || size <= 16 || d[1] > 1) return false;
  switch (d[2]) {
    case 0: case 1: case 2: case 3: case 9: case 10: case 11: break;
    default: return false;
  }
  switch (d[16]) {
    case 8: case 15: case 16: case 24: case 32: return true;
    default: return false;
  }
}

// Codes outside 0 to 7 give the generic text.
const char* describeTgaError(int code) {
  static const char* const texts[] = {"Success",     "Error",       "Out of memory", "Failed to open file",
                                      "Seek failed", "Read failed", "Write failed",  "Unknown sub-format"};
  return code >= 0 && code < 8 ? texts[code] : "Error";
}

// Width and height are little-endian 16-bit fields. On a failed test the outputs are left as they
// were.
void readTgaHeader(const void* data, int size, int* width, int* height, int* bits) {
  const uint8_t* d = static_cast<const uint8_t*>(data);
  if (!passesTgaTest(d, size)) return;
  *width = d[12] | d[13] << 8;
  *height = d[14] | d[15] << 8;
  *bits = d[16];
}

// Returns 0 on success or a code from 50 to 57. The caller's buffer must hold depth*width*height/8
// bytes. With bufferSize 0 a buffer is allocated and freed here; any other short size is refused
// with 55.
int decodeTgaData(Image* image, const void* data, int size, void* buffer, int bufferSize) {
  if (!image || !data || size < 0) return 52;
  TgaMemoryFile memory{static_cast<const uint8_t*>(data), size_t(size), nullptr};
  TgaHandle h{};
  h.file = &memory;
  h.hooks = {tgaMemGetc, tgaMemRead, tgaMemPutc, tgaMemWrite, tgaMemSeek, tgaMemTell};
  // A stream whose position cannot be read or reset is refused with 50 or 51.
  if (tgaMemTell(&h) == -1) return 50;
  tgaMemSeek(&h, 0, SEEK_SET);
  if (h.offset != 0) return 51;
  uint8_t head[18];
  if (tgaMemRead(&h, head, 18, 1) == 0) return 52;
  h.idLength = head[0];
  h.colourMapType = head[1];
  h.imageType = head[2];
  h.colourMapFirst = uint16_t(head[3] | head[4] << 8);
  h.colourMapLength = uint16_t(head[5] | head[6] << 8);
  h.colourMapEntryBits = head[7];
  h.x = uint16_t(head[8] | head[9] << 8);
  h.y = uint16_t(head[10] | head[11] << 8);
  h.width = uint16_t(head[12] | head[13] << 8);
  h.height = uint16_t(head[14] | head[15] << 8);
  h.depth = head[16];
  h.alphaBits = head[17] & 0x0F;
  h.rightToLeft = (head[17] >> 4) & 1;
  h.topToBottom = (head[17] >> 5) & 1;
  // Colour-mapped data must use 8-bit indices.
  if (h.colourMapType == 0) {
    if (h.depth != 8 && h.depth != 15 && h.depth != 16 && h.depth != 24 && h.depth != 32) return 54;
  } else if (h.depth != 8) {
    return 53;
  }
  // The record must be the file's size, or the rows would not fit it.
  if (h.width != image->width || h.height != image->height || !image->pixels) return 57;
  if (!decodeSizeAllowed(h.width, h.height)) return 55;
  uint64_t needed = uint64_t(h.depth) * h.width * h.height / 8;
  uint8_t* rows = static_cast<uint8_t*>(buffer);
  uint8_t* own = nullptr;
  if (uint64_t(uint32_t(bufferSize)) < needed || bufferSize < 0) {
    if (bufferSize != 0) return 55;
    own = static_cast<uint8_t*>(std::calloc(size_t(needed ? needed : 1), 1));
    if (!own) return 56;
    rows = own;
  } else if (!rows) {
    return 56;
  }
  if (readTgaRows(&h, rows, 0, h.height, 0x42) != h.height) {
    std::free(own);
    return 57;
  }
  size_t rowBytes = size_t(h.depth) * h.width / 8;
  for (int y = 0; y < h.height; ++y) {
    const uint8_t* in = rows + size_t(y) * rowBytes;
    uint32_t* out = image->pixels + size_t(y) * image->width;
    switch (h.depth) {
      case 8:
        // The grey byte is copied into three channels with opaque alpha, so 0x80 gives 0xFF808080.
        for (int x = 0; x < h.width; ++x) out[x] = 0xFF000000u + in[x] * 0x010101u;
        break;
      case 24:
        // The third byte goes to bits 16-23 and the first to bits 0-7, so bytes 10, 20, 30 give
        // 0xFF1E140A.
        for (int x = 0; x < h.width; ++x)
          out[x] = 0xFF000000u | uint32_t(in[3 * x + 2]) << 16 | uint32_t(in[3 * x + 1]) << 8 | in[3 * x];
        break;
      case 32: std::memcpy(out, in, size_t(h.width) * 4); break;
      default: break;
    }
  }
  std::free(own);
  return 0;
}

// Creates a 24-bit image for depths up to 24 and a 32-bit one otherwise, decodes into it with its
// own buffer, and frees it if decoding fails.
Image* loadTgaImage(const void* data, int size) {
  int width = 0, height = 0, bits = 0;
  readTgaHeader(data, size, &width, &height, &bits);
  if (!decodeSizeAllowed(width, height)) return nullptr;
  Image* image = createImage(width, height, bits <= 24 ? 24 : 32);
  if (!image) return nullptr;
  if (decodeTgaData(image, data, size, nullptr, 0) != 0) freeImage(&image);
  return image;
}

// Returns endImageFile's result once the rows are written. Each earlier failure prints a message
// naming the path and returns 0, except when beginImageFile gives no file, which returns 0 with no
// message here.
int saveTgaImage(const char* path, Image* image, int depth, int rle) {
  // A null path is printed as empty.
  if (!path) path = "";
  if (!image) {
    std::printf(kTgaEmptyImage, path);
    std::fflush(stdout);
    return 0;
  }
  // Depth 0 means the image's own bits.
  if (depth == 0) depth = image->bits;
  if (depth <= 8) {
    std::printf(kTgaDepthTooLow, path);
    std::fflush(stdout);
    return 0;
  }
  // Only 24 and 32 bits have a pixel layout here.
  if ((depth != 24 && depth != 32) || !image->pixels || image->width < 1 || image->height < 1) {
    std::printf(kTgaCannotSave, path);
    std::fflush(stdout);
    return 0;
  }
  int bytes = depth / 8;
  size_t rowSize = size_t(image->width) * bytes;
  uint8_t* rows = static_cast<uint8_t*>(std::malloc(rowSize * image->height));
  if (!rows) {
    std::printf(kTgaOutOfMemory, path);
    std::fflush(stdout);
    return 0;
  }
  uint8_t* out = rows;
  // Rows go out bottom row first. Each pixel's bytes are bits 16-23, 8-15, 0-7 and 24-31, and 24
  // bits keeps the first three.
  for (int y = image->height - 1; y >= 0; --y) {
    const uint32_t* in = image->pixels + size_t(y) * image->width;
    for (int x = 0; x < image->width; ++x) {
      const uint8_t rgba[4] = {uint8_t(in[x] >> 16), uint8_t(in[x] >> 8), uint8_t(in[x]), uint8_t(in[x] >> 24)};
      std::memcpy(out, rgba, size_t(bytes));
      out += bytes;
    }
  }
  std::string temporary;
  FILE* f = beginImageFile(path, temporary);
  if (!f) {
    std::free(rows);
    return 0;
  }
  // A handle on the temporary file's stream; every failure it meets is the file's, which the
  // caller reports with the system's error.
  TgaHandle h{};
  h.file = f;
  h.imageType = 2;
  h.width = uint16_t(image->width);
  h.height = uint16_t(image->height);
  h.depth = uint8_t(depth);
  h.alphaBits = depth == 32 ? 8 : 0;
  // rle adds kTgaRle to the request flags. The rows are freed once written, and endImageFile is
  // told whether the write succeeded.
  TgaImageData request{nullptr, nullptr, rows, 0x26u | (rle ? uint32_t(kTgaRle) : 0u)};
  const int error = writeTgaFile(&h, &request);
  std::free(rows);
  return endImageFile(f, temporary, path, error == 0);
}
