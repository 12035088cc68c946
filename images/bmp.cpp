// BMP reader and writer: uncompressed 1, 4, 8, 24 and 32 bits, core and information
// headers, rows stored bottom up.
#include "images/bmp.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "images/blend.h"
#include "images/image.h"
#include "images/image_ops_limits.h"
#include "images/image_ops_messages.h"

namespace {

// Little-endian reads: the bytes 0x34, 0x12 give 0x1234. The top byte is made unsigned before its
// 24-bit shift, so a byte of 0x80 or more cannot shift into the sign bit of an int.
uint16_t u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t u32(const uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Fields read from the file and bitmap headers. Core headers carry no compression field, so
// readLayout sets compression to 0 for them.
struct BmpLayout {
  uint32_t headerSize;
  int width, height, bits;
  uint32_t compression;
  uint32_t dataOffset;
};

// False when the headers are not there in full.
bool readLayout(const uint8_t* d, int size, BmpLayout* l) {
  // 26 bytes cover the 14-byte file header plus a core header's width, height, planes and bits,
  // which end at byte 25.
  if (size < 26) return false;
  l->dataOffset = u32(d + 10);
  l->headerSize = u32(d + 14);
  // A header size below 13 is read as a core header, with 16-bit width and height at 18 and 20 and
  // the depth at 24.
  if (l->headerSize < 13) {
    l->width = u16(d + 18);
    l->height = u16(d + 20);
    l->bits = u16(d + 24);
    l->compression = 0;
    return true;
  }
  // The compression field of an information header ends at byte 33.
  if (size < 34) return false;
  l->width = static_cast<int32_t>(u32(d + 18));
  int32_t h = static_cast<int32_t>(u32(d + 22));
  // Only the magnitude of the height is kept. INT32_MIN has no positive int, so it becomes 0, and
  // bmpRowsFit refuses a height of 0.
  l->height = h == INT32_MIN ? 0 : (h < 0 ? -h : h);
  l->bits = u16(d + 28);
  l->compression = u32(d + 30);
  return true;
}

void putU16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(x & 0xFF);
  v.push_back((x >> 8) & 0xFF);
}
void putU32(std::vector<uint8_t>& v, uint32_t x) {
  putU16(v, x & 0xFFFF);
  putU16(v, x >> 16);
}

}  // namespace

// On failure or compression the outputs are left untouched, so callers must preset them, as
// loadBmpImage does with zeros.
void readBmpHeader(const void* data, int size, int* width, int* height, int* bits) {
  BmpLayout l;
  if (!data || !readLayout(static_cast<const uint8_t*>(data), size, &l)) return;
  if (l.compression != 0) return;
  *width = l.width;
  *height = l.height;
  *bits = l.bits;
}

// Whether the file holds every row its header promises in a depth we read (checked
// before allocating).
bool bmpRowsFit(const void* data, int size) {
  BmpLayout l;
  if (!readLayout(static_cast<const uint8_t*>(data), size, &l) || l.width < 1 || l.height < 1)
    return false;
  // Depths without a pixel layout (0, 7 ...) would decode nothing: refused.
  if (l.bits != 1 && l.bits != 4 && l.bits != 8 && l.bits != 24 && l.bits != 32) return false;
  // Each row is rounded up to a multiple of four bytes. For example, 24 bits at width 5 gives (120
  // + 31) / 8 = 18, masked to 16.
  size_t stride = ((static_cast<size_t>(l.bits) * l.width + 31) / 8) & ~size_t(3);
  // Subtracting dataOffset from size, rather than adding it to the row bytes, keeps the sum from
  // wrapping.
  return l.dataOffset <= static_cast<uint32_t>(size) &&
         stride * l.height <= static_cast<size_t>(size) - l.dataOffset;
}

Image* loadBmpImage(const void* data, int size) {
  int width = 0, height = 0, bits = 0;
  readBmpHeader(data, size, &width, &height, &bits);
  // The rows are checked before createImage, so a short file promising a huge picture allocates
  // nothing.
  if (!decodeSizeAllowed(width, height) || !bmpRowsFit(data, size)) return nullptr;
  Image* image = createImage(width, height, bits <= 24 ? 24 : 32);
  if (!image) return nullptr;
  if (decodeBmpData(image, data, size) != 0) freeImage(&image);
  return image;
}

int decodeBmpData(Image* image, const void* data, int size) {
  const uint8_t* d = static_cast<const uint8_t*>(data);
  // Codes: 30 means no BM signature, 31 means compressed, and 32 means the header is short, the
  // size does not match, or the rows are short.
  if (!d || size < 2 || d[0] != 'B' || d[1] != 'M') return 30;
  BmpLayout l;
  if (!image || !readLayout(d, size, &l)) return 32;
  if (l.compression != 0) return 31;
  // The image must have the header's size, as loadBmpImage creates it.
  if (l.width != image->width || l.height != image->height) return 32;
  int w = image->width, h = image->height, bits = l.bits;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) {
    // A depth we do not read: report success with a clear picture, not stale memory.
    memset(image->pixels, 0, static_cast<size_t>(image->pixelCount) * 4);
    return 0;
  }
  uint32_t palette[256] = {};
  if (bits <= 8) {
    // Core-header palettes hold three bytes per entry, information-header ones four.
    size_t entry = l.headerSize < 13 ? 3 : 4;
    // The palette follows the 14-byte file header and the bitmap header. Entries past the end of
    // the data stay 0.
    size_t at = 14 + static_cast<size_t>(l.headerSize);
    for (int i = 0; i < (1 << bits); ++i, at += entry)
      if (at + 3 <= static_cast<size_t>(size))
        palette[i] = 0xFF000000u | d[at + 2] << 16 | d[at + 1] << 8 | d[at];
  }
  size_t stride = ((static_cast<size_t>(bits) * w + 31) / 8) & ~size_t(3);
  if (l.dataOffset > static_cast<uint32_t>(size) ||
      static_cast<size_t>(size) - l.dataOffset < stride * h)
    return 32;
  // Rows are stored bottom up, so output row 0 reads the last stored row.
  const uint8_t* row = d + l.dataOffset + (h - 1) * stride;
  for (int y = 0; y < h; ++y, row -= stride) {
    uint32_t* out = image->pixels + static_cast<size_t>(y) * w;
    switch (bits) {
      case 32:
        memcpy(out, row, static_cast<size_t>(w) * 4);
        break;
      case 24:
        for (int x = 0; x < w; ++x)
          out[x] = 0xFF000000u | row[3 * x + 2] << 16 | row[3 * x + 1] << 8 | row[3 * x];
        break;
      case 8:
        for (int x = 0; x < w; ++x) out[x] = palette[row[x]];
        break;
      case 4:
        // The high nibble holds the even pixel. For x = 3, the low nibble of row[1] is read.
        for (int x = 0; x < w; ++x) out[x] = palette[(row[x >> 1] >> (x & 1 ? 0 : 4)) & 0x0F];
        break;
      case 1:
        // The most significant bit comes first. For x = 10, bit 5 of row[1] is read.
        for (int x = 0; x < w; ++x) out[x] = palette[(row[x >> 3] >> (7 - (x & 7))) & 1];
        break;
    }
    if (y == h - 1) break;  // keep the pointer from stepping before the data
  }
  return 0;
}

// The two trailing ints are ignored.
int saveBmpImage(const char* path, Image* image, int depth, int, int) {
  if (!image || !image->pixels) {
    imageOpMessagePath("BMP: ", kImageEmptyFormat, path ? path : "");
    return 0;
  }
  ensureAlphaTables();  // the grey weights (once; cheap afterwards)
  if (depth == 0) depth = image->bits;
  // Only grey (8), 24 and 32 bits are written; other requests take the nearest of them.
  depth = depth <= 8 ? 8 : depth > 24 ? 32 : 24;
  std::string temporary;
  FILE* f = beginImageFile(path, temporary);
  if (!f) return 0;
  int w = image->width, h = image->height;
  uint32_t stride = (static_cast<uint32_t>(w) * depth / 8 + 3) & ~3u;
  // 4 << 8 = 1024 bytes, for the 256-entry grey palette.
  uint32_t paletteBytes = depth <= 8 ? 4u << depth : 0;
  std::vector<uint8_t> head;
  head.push_back('B');
  head.push_back('M');
  // The file size is the pixel data plus the palette plus 54, which is the 14-byte file header and
  // the 40-byte information header.
  putU32(head, stride * h + paletteBytes + 54);
  putU32(head, 0);
  putU32(head, paletteBytes + 54);
  putU32(head, 40);
  putU32(head, static_cast<uint32_t>(w));
  // A positive height declares bottom-up rows, matching the loop that starts at h - 1.
  putU32(head, static_cast<uint32_t>(h));
  putU16(head, 1);
  putU16(head, static_cast<uint32_t>(depth));
  putU32(head, 0);
  putU32(head, stride * h);
  // Resolutions, colours used and important colours, all zero.
  for (int i = 0; i < 4; ++i) putU32(head, 0);
  if (depth == 8)
    for (uint32_t v = 0; v < 256; ++v) putU32(head, v | v << 8 | v << 16);
  bool complete = fwrite(head.data(), 1, head.size(), f) == head.size();
  // Padding bytes past the pixels are zeroed once and never overwritten.
  std::vector<uint8_t> line(stride, 0);
  int bytes = depth / 8;
  // Once complete is false, the loop stops, and endImageFile receives the failure.
  for (int y = h - 1; y >= 0 && complete; --y) {
    const uint32_t* p = image->pixels + static_cast<size_t>(y) * w;
    for (int x = 0; x < w; ++x) {
      if (depth == 8) {
        line[x] = greyOf(p[x]);
      } else {
        // Writes the low bytes of the pixel in order: blue, green, red, and also alpha at 32 bits.
        for (int k = 0; k < bytes; ++k) line[x * bytes + k] = static_cast<uint8_t>(p[x] >> (8 * k));
      }
    }
    complete = fwrite(line.data(), 1, stride, f) == stride;
  }
  return endImageFile(f, temporary, path, complete);
}
