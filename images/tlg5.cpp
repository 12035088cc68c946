// TLG5: planes of vertical-then-horizontal differences in blocks of rows, each plane
// LZSS-compressed or raw, whichever is shorter.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "images/image.h"
#include "images/image_ops_limits.h"
#include "images/slide_compressor.h"
#include "images/tlg_kernels.h"
#include "images/tlg_stream.h"

namespace {
struct AlignedFree {
  void operator()(void* p) const { std::free(p); }
};
using Buffer = std::unique_ptr<uint8_t[], AlignedFree>;

Buffer alignedBuffer(size_t n, bool zero) {
  // Rounds up to a multiple of 16 for aligned_alloc, e.g. 10 becomes 16; a zero request still gets
  // 16, and zeroing covers the rounded size.
  size_t rounded = (n + 15) & ~size_t(15);
  uint8_t* p = static_cast<uint8_t*>(std::aligned_alloc(16, rounded ? rounded : 16));
  if (p && zero) std::memset(p, 0, rounded);
  return Buffer(p);
}
}  // namespace

// Reads colour count, width, height and block height, then skips one 32-bit size per block, e.g.
// height 10 in blocks of 4 gives 3 sizes, 12 bytes.
bool readTlg5(Image* image, TlgSizeCallback sizeCallback, TlgRowCallback rowCallback, MemoryReader* reader) {
  uint8_t colours = 0;
  if (reader->read(&colours, 1) != 1) return false;
  bool ok = true;
  int32_t width = int32_t(reader->read32(&ok));
  int32_t height = int32_t(reader->read32(&ok));
  int32_t blockHeight = int32_t(reader->read32(&ok));
  if (!ok || (colours != 3 && colours != 4)) return false;
  if (!decodeSizeAllowed(width, height) || blockHeight < 1) return false;
  int64_t blocks = (int64_t(height) - 1) / blockHeight + 1;
  if (reader->seek(4 * blocks, 1) != 0) return false;
  if (!sizeCallback(image, width, height, colours)) return false;

  int rowsPerBlock = blockHeight < height ? blockHeight : height;
  size_t planeSize = size_t(width) * size_t(rowsPerBlock) + 10;
  // The window starts zeroed and its position r carries across every plane and block, so the LZSS
  // history spans the whole image as when encoding.
  Buffer ring = alignedBuffer(4096 + 16, true);
  Buffer input = alignedBuffer(planeSize, false);
  Buffer planes[4];
  for (int c = 0; c < colours; ++c) planes[c] = alignedBuffer(planeSize, false);
  if (!ring || !input || !planes[0] || !planes[1] || !planes[2] || (colours == 4 && !planes[3])) return false;

  int r = 0;
  const uint32_t* above = nullptr;
  for (int y0 = 0; y0 < height; y0 += blockHeight) {
    int rows = height - y0 < blockHeight ? height - y0 : blockHeight;
    size_t needed = size_t(rows) * size_t(width);
    for (int c = 0; c < colours; ++c) {
      uint8_t mark = 0;
      bool complete = reader->read(&mark, 1) == 1;
      uint32_t stored = reader->read32(&complete);
      // A plane claiming more than one block's buffer is refused before any copy.
      if (!complete || stored > planeSize) return false;
      // A non-zero mark means raw data that must cover the block; zero means LZSS data that must
      // expand to at least that many bytes.
      if (mark) {
        if (stored < needed || reader->read(planes[c].get(), stored) != long(stored)) return false;
      } else {
        if (reader->read(input.get(), stored) != long(stored)) return false;
        size_t produced = 0;
        r = expandSlideLzss(planes[c].get(), planeSize, input.get(), stored, ring.get(), r, &produced);
        if (produced < needed) return false;
      }
    }
    for (int k = 0; k < rows; ++k) {
      int y = y0 + k;
      uint32_t* out = rowCallback(image, y);
      size_t at = size_t(k) * size_t(width);
      const uint8_t* b = planes[0].get() + at;
      const uint8_t* g = planes[1].get() + at;
      const uint8_t* rd = planes[2].get() + at;
      const uint8_t* a = colours == 4 ? planes[3].get() + at : nullptr;
      // The first row has no row above, so values are running sums; blue and red add green back
      // since the encoder stored them relative to green. Without alpha, alpha is 0xFF.
      if (!above) {
        uint8_t sb = 0, sg = 0, sr = 0, sa = 0;
        for (int x = 0; x < width; ++x) {
          sg = uint8_t(sg + g[x]);
          sb = uint8_t(sb + b[x] + g[x]);
          sr = uint8_t(sr + rd[x] + g[x]);
          sa = a ? uint8_t(sa + a[x]) : 0xFF;
          out[x] = uint32_t(sa) << 24 | uint32_t(sr) << 16 | uint32_t(sg) << 8 | sb;
        }
      } else if (a) {
        // Later rows add the row above through the kernels; above points at the image's own
        // previous row.
        composeTlg5Planes4(out, above, b, g, rd, a, width);
      } else {
        composeTlg5Planes3(out, above, b, g, rd, width);
      }
      above = out;
      rowCallback(image, -1);
    }
  }
  return true;
}

void writeTlg5(const TlgRowTable* table, MemoryWriter* writer) {
  int type = table->colourType;
  // Types 1 and 2 give one plane, 0, 4, 5 and 6 three, 7 four; outside 0-7 nothing is written.
  if (type > 7 || type < 0) return;
  if (type == 1 || type == 2) type = 3;
  if (type == 0 || type == 4 || type == 5) type = 6;
  int colours = type == 3 ? 1 : type == 6 ? 3 : 4;
  int width = table->width, height = table->height;
  if (width < 1 || height < 1) return;
  const int blockHeight = 4;
  writer->write("TLG5.0\0raw\x1a", 11);
  writer->write8(uint8_t(colours));
  writer->write32(uint32_t(width));
  writer->write32(uint32_t(height));
  writer->write32(blockHeight);
  size_t tablePosition = writer->position;
  int blocks = (height - 1) / blockHeight + 1;
  // Block sizes are not known yet, so four bytes per block are reserved and patched at the end.
  for (int i = 0; i < blocks; ++i) writer->write("    ", 4);

  auto compressor = std::make_unique<SlideCompressor>();
  size_t planeCapacity = size_t(width) * blockHeight;
  std::vector<uint8_t> planes[4];
  for (int c = 0; c < colours; ++c) planes[c].resize(planeCapacity);
  std::vector<uint8_t> encoded(planeCapacity * 9 / 8 + 16);
  std::vector<uint32_t> blockSizes(blocks);

  for (int blk = 0; blk < blocks; ++blk) {
    int y0 = blk * blockHeight;
    int rows = height - y0 < blockHeight ? height - y0 : blockHeight;
    for (int k = 0; k < rows; ++k) {
      int y = y0 + k;
      const uint8_t* cur = table->rows[y];
      const uint8_t* up = y ? table->rows[y - 1] : nullptr;
      uint8_t prev[4] = {0, 0, 0, 0};
      for (int x = 0; x < width; ++x) {
        uint8_t v[4], d[4];
        for (int c = 0; c < colours; ++c) {
          // Each channel subtracts the pixel above, then the left neighbour's vertical difference;
          // with several colours, channels 0 and 2 also subtract channel 1, e.g. d = 10, 4, 7
          // stores 6, 4, 3.
          v[c] = uint8_t(cur[x * colours + c] - (up ? up[x * colours + c] : 0));
          d[c] = uint8_t(v[c] - (x ? prev[c] : 0));
          prev[c] = v[c];
        }
        size_t at = size_t(k) * width + x;
        if (colours == 1) {
          planes[0][at] = d[0];
        } else {
          planes[0][at] = uint8_t(d[0] - d[1]);
          planes[1][at] = d[1];
          planes[2][at] = uint8_t(d[2] - d[1]);
          if (colours == 4) planes[3][at] = d[3];
        }
      }
    }
    long planeSize = long(rows) * width;
    uint32_t blockSize = 0;
    for (int c = 0; c < colours; ++c) {
      // State is saved before each plane and restored when the plane goes out raw, because the
      // reader runs its window only over compressed planes.
      compressor->Store();
      long encodedSize = 0;
      compressor->Encode(planes[c].data(), planeSize, encoded.data(), encodedSize);
      // The shorter form is kept; each plane adds 5 bytes of mark and size to the block's total.
      if (encodedSize < planeSize) {
        writer->write8(0);
        writer->write32(uint32_t(encodedSize));
        writer->write(encoded.data(), size_t(encodedSize));
        blockSize += 5 + uint32_t(encodedSize);
      } else {
        compressor->Restore();
        writer->write8(1);
        writer->write32(uint32_t(planeSize));
        writer->write(planes[c].data(), size_t(planeSize));
        blockSize += 5 + uint32_t(planeSize);
      }
    }
    blockSizes[blk] = blockSize;
  }
  size_t end = writer->position;
  writer->position = tablePosition;
  for (uint32_t s : blockSizes) writer->write32(s);
  writer->position = end;
}
