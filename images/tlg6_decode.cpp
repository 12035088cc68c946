// TLG6 decoding: filter types through LZSS, per-group Golomb residuals, then the
// MED/average prediction with colour filters, a group of rows at a time.
#include <cstdlib>
#include <cstring>
#include <memory>

#include "images/image.h"
#include "images/image_ops_limits.h"
#include "images/tlg_kernels.h"
#include "images/tlg_stream.h"

namespace {
struct FreeAligned {
  void operator()(void* p) const { std::free(p); }
};
template <typename T>
using AlignedArray = std::unique_ptr<T[], FreeAligned>;

template <typename T>
AlignedArray<T> alignedArray(size_t count) {
  size_t bytes = (count * sizeof(T) + 15) & ~size_t(15);
  void* p = std::aligned_alloc(16, bytes ? bytes : 16);
  if (p) std::memset(p, 0, bytes);
  return AlignedArray<T>(static_cast<T*>(p));
}

// Streams are read into the pool with this many zero bytes after them, so the decoders may
// load whole words at any byte of a stream.
constexpr size_t kPoolSlack = 16;
}  // namespace

bool readTlg6(Image* image, TlgSizeCallback sizeCallback, TlgRowCallback rowCallback, MemoryReader* reader) {
  uint8_t head[4];
  if (reader->read(head, 4) != 4) return false;
  int colours = head[0];
  if ((colours != 1 && colours != 3 && colours != 4) || head[1] || head[2] || head[3]) return false;
  bool ok = true;
  int32_t width = int32_t(reader->read32(&ok));
  int32_t height = int32_t(reader->read32(&ok));
  uint32_t maxBitLength = reader->read32(&ok);
  if (!ok || !decodeSizeAllowed(width, height)) return false;
  // No stream can be longer than the data that holds it.
  if (maxBitLength / 8 > reader->size) return false;
  if (!sizeCallback(image, width, height, colours)) return false;

  int blocksX = (width - 1) / 8 + 1;
  int blocksY = (height - 1) / 8 + 1;
  size_t filterCount = size_t(blocksX) * size_t(blocksY);
  // One group's colour streams side by side, each with its slack.
  size_t streamRoom = maxBitLength / 8 + 1 + kPoolSlack;
  auto pool = alignedArray<uint8_t>(streamRoom * size_t(colours));
  auto residuals = alignedArray<uint32_t>(size_t(width) * 8 + 1);
  auto filters = alignedArray<uint8_t>(filterCount);
  auto initialRow = alignedArray<uint32_t>(size_t(width));
  auto ring = alignedArray<uint8_t>(4096 + 16);
  auto scratch = alignedArray<uint32_t>(tlg6GroupScratchWords(width));
  if (!pool || !residuals || !filters || !initialRow || !ring || !scratch) return false;
  uint32_t initial = colours == 3 ? 0xFF000000u : 0;
  fillWords32(initialRow.get(), width, initial);
  fillTlg6FilterRing(ring.get());

  uint32_t filterBytes = reader->read32(&ok);
  if (!ok || filterBytes > reader->remaining()) return false;
  {
    auto packed = alignedArray<uint8_t>(filterBytes);
    if (!packed) return false;
    reader->read(packed.get(), filterBytes);
    size_t produced = 0;
    expandSlideLzss(filters.get(), filterCount, packed.get(), filterBytes, ring.get(), 0, &produced);
    if (produced < filterCount) return false;
  }
  for (size_t i = 0; i < filterCount; ++i)
    if (filters[i] > 31) return false;

  const uint32_t* upper = initialRow.get();
  for (int y0 = 0; y0 < height; y0 += 8) {
    int ylim = height - y0 < 8 ? height : y0 + 8;
    int rows = ylim - y0;
    long count = long(rows) * width;
    const uint8_t* streams[4] = {};
    size_t lengths[4] = {};
    for (int c = 0; c < colours; ++c) {
      uint32_t word = reader->read32(&ok);
      uint32_t bitLength = word & 0x3FFFFFFF;
      size_t bytes = (size_t(bitLength) + 7) / 8;
      if (!ok || bitLength > maxBitLength || bytes > reader->remaining()) return false;
      uint8_t* stream = pool.get() + streamRoom * size_t(c);
      reader->read(stream, uint32_t(bytes));
      std::memset(stream + bytes, 0, kPoolSlack);
      if (word >> 30) continue;  // an unknown coding method: skipped, stream kept in step
      streams[c] = stream;
      lengths[c] = bytes;
    }
    if (!decodeTlg6GolombGroup(residuals.get(), count, streams, lengths, colours)) return false;
    uint32_t* rowOut[8];
    for (int r = 0; r < rows; ++r) rowOut[r] = rowCallback(image, y0 + r);
    decodeTlg6Group(upper, rowOut, rows, width, filters.get() + size_t(y0 / 8) * blocksX, residuals.get(), initial,
                    scratch.get());
    for (int r = 0; r < rows; ++r) rowCallback(image, -1);
    upper = rowOut[rows - 1];
  }
  // One colour codes blue alone: give the picture grey pixels with alpha 255.
  if (colours == 1) {
    for (int y = 0; y < height; ++y) {
      uint32_t* row = rowCallback(image, y);
      for (int x = 0; x < width; ++x) row[x] = 0xFF000000u | (row[x] & 0xFF) * 0x010101u;
    }
  }
  return true;
}
