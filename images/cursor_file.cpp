// ".cur" and ".ani" readers. Every offset and length is checked against the data: a file
// cut short or lying about its sizes is refused, never read past.
#include "images/cursor_file.h"

#include <cstdlib>
#include <cstring>

#include "images/image.h"
#include "images/png.h"

namespace {

// Both the PNG and the bitmap decoders refuse images wider or taller than this.
constexpr int kMaxCursorSide = 256;

// A non-owning view of bytes; every read must be preceded by has().
struct Bytes {
  const uint8_t* data;
  size_t size;
  // Written as a subtraction so offset + length cannot overflow. For example, size 10, offset 8
  // and length 4 give 4 <= 2, which is false.
  bool has(size_t offset, size_t length) const { return offset <= size && length <= size - offset; }
  uint16_t u16(size_t at) const { return static_cast<uint16_t>(data[at] | data[at + 1] << 8); }
  uint32_t u32(size_t at) const {
    return static_cast<uint32_t>(data[at]) | static_cast<uint32_t>(data[at + 1]) << 8 |
           static_cast<uint32_t>(data[at + 2]) << 16 | static_cast<uint32_t>(data[at + 3]) << 24;
  }
};

bool isPng(Bytes b) { return b.has(0, 8) && std::memcmp(b.data, "\x89PNG\r\n\x1a\n", 8) == 0; }

// Colour depth of an entry's image: a PNG counts as 32 bits; 0 when unreadable.
int entryDepth(Bytes image) {
  if (isPng(image)) return 32;
  if (!image.has(0, 40)) return 0;
  // The product of planes (offset 12) and bit count (offset 14); for example, 1 plane of 32 bits
  // gives 32.
  return image.u16(12) * image.u16(14);
}

// The decoded picture is freed whether or not it fits.
bool decodePngEntry(Bytes image, CursorFrame* out) {
  Image* picture = loadPngImage(image.data, static_cast<int>(image.size));
  if (!picture) return false;
  const bool fits = picture->width <= kMaxCursorSide && picture->height <= kMaxCursorSide;
  if (fits) {
    out->width = picture->width;
    out->height = picture->height;
    out->pixels.assign(picture->pixels, picture->pixels + picture->pixelCount);
  }
  freeImage(&picture);
  return fits;
}

// A BITMAPINFOHEADER image of 1, 4, 8, 24 or 32 bits with its AND mask below it.
bool decodeBmpEntry(Bytes image, CursorFrame* out) {
  if (!image.has(0, 40)) return false;
  const uint32_t headerSize = image.u32(0);
  const int32_t width = static_cast<int32_t>(image.u32(4));
  const int32_t doubleHeight = static_cast<int32_t>(image.u32(8));
  const int bits = image.u16(14);
  const uint32_t compression = image.u32(16);
  const uint32_t coloursUsed = image.u32(32);
  if (headerSize < 40 || compression != 0) return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;
  // The header's height covers both the colour bitmap and the mask, so it is twice the image
  // height; an odd value rounds down.
  if (width < 1 || width > kMaxCursorSide || doubleHeight < 2 || doubleHeight > 2 * kMaxCursorSide) return false;
  const int32_t height = doubleHeight / 2;

  size_t paletteCount = 0;
  if (bits <= 8) {
    // A palette has 2^bits entries unless coloursUsed is smaller. For example, 4 bits with
    // coloursUsed 6 gives 6 entries, or 24 bytes.
    paletteCount = size_t{1} << bits;
    if (coloursUsed != 0 && coloursUsed < paletteCount) paletteCount = coloursUsed;
  }
  // The palette follows the header, so headers longer than 40 bytes are honoured.
  const size_t paletteAt = headerSize;
  // Rows are padded to 4 bytes. For example, width 10 at 4 bits gives a 40-bit row, so 8 bytes;
  // the 10-bit mask row takes 4 bytes.
  const size_t colourStride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
  const size_t maskStride = ((static_cast<size_t>(width) + 31) / 32) * 4;
  const size_t colourAt = paletteAt + paletteCount * 4;
  const size_t maskAt = colourAt + colourStride * height;
  // Palette and colour rows are range-checked before any byte of them is read.
  if (!image.has(paletteAt, paletteCount * 4) || !image.has(colourAt, colourStride * height)) return false;
  // Some 32-bit writers leave the mask out; any other depth needs it.
  const bool hasMask = image.has(maskAt, maskStride * height);
  if (!hasMask && bits != 32) return false;

  out->width = width;
  out->height = height;
  out->pixels.assign(static_cast<size_t>(width) * height, 0);
  bool anyAlpha = false;
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* row = image.data + colourAt + colourStride * (height - 1 - y);  // rows bottom first
    uint32_t* dst = out->pixels.data() + static_cast<size_t>(y) * width;
    for (int32_t x = 0; x < width; ++x) {
      uint32_t argb = 0;
      if (bits == 32) {
        const uint8_t* p = row + x * 4;
        argb = static_cast<uint32_t>(p[3]) << 24 | p[2] << 16 | p[1] << 8 | p[0];
        anyAlpha |= p[3] != 0;
      } else if (bits == 24) {
        const uint8_t* p = row + x * 3;
        argb = 0xFF000000u | p[2] << 16 | p[1] << 8 | p[0];
      } else {
        // The leftmost pixel sits in the high bits. For example, at 4 bits, x = 3 reads row[1]
        // shifted by 0, which is its low nibble.
        const size_t bit = static_cast<size_t>(x) * bits;
        const uint8_t byte = row[bit / 8];
        const size_t index = (byte >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
        // An index past the palette gives opaque black.
        if (index < paletteCount) {
          const uint8_t* p = image.data + paletteAt + index * 4;
          argb = 0xFF000000u | p[2] << 16 | p[1] << 8 | p[0];
        } else {
          argb = 0xFF000000u;
        }
      }
      dst[x] = argb;
    }
  }
  if (bits == 32 && anyAlpha) return true;  // the alpha channel shapes the cursor
  // Only a 32-bit image with every alpha at 0 and no mask gets here; it is made fully opaque.
  if (!hasMask) {
    for (uint32_t& p : out->pixels) p |= 0xFF000000u;
    return true;
  }
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* row = image.data + maskAt + maskStride * (height - 1 - y);
    uint32_t* dst = out->pixels.data() + static_cast<size_t>(y) * width;
    for (int32_t x = 0; x < width; ++x) {
      // Mask bits are read most significant first; a set bit makes the pixel fully transparent.
      const bool transparent = (row[x / 8] >> (7 - x % 8)) & 1;
      dst[x] = transparent ? 0 : (dst[x] | 0xFF000000u);
    }
  }
  return true;
}

}  // namespace

bool readCursorFile(const void* data, size_t size, CursorFrame* out) {
  const Bytes file{static_cast<const uint8_t*>(data), size};
  if (!file.data || !file.has(0, 6)) return false;
  const uint16_t type = file.u16(2);
  const uint16_t count = file.u16(4);
  // Header: a reserved 0, type 1 or 2, an entry count, then 16-byte directory entries that must
  // all be present.
  if (file.u16(0) != 0 || (type != 1 && type != 2) || count == 0 || !file.has(6, size_t{count} * 16)) return false;

  // The entry nearest 32 x 32; among equals the one with the most colours.
  int best = -1, bestDistance = 0, bestDepth = 0;
  for (int i = 0; i < count; ++i) {
    const size_t at = 6 + static_cast<size_t>(i) * 16;
    // A size byte of 0 stands for 256.
    const int w = file.data[at] ? file.data[at] : 256;
    const int h = file.data[at + 1] ? file.data[at + 1] : 256;
    const uint32_t length = file.u32(at + 8), offset = file.u32(at + 12);
    // Entries whose data lie outside the file or whose depth is unreadable cannot be chosen.
    if (!file.has(offset, length)) continue;
    const int depth = entryDepth(Bytes{file.data + offset, length});
    if (depth == 0) continue;
    // For example, 48 x 48 and 16 x 16 both have distance 32. The one with more colours wins, and
    // on equal depth the earlier entry stays.
    const int distance = std::abs(w - 32) + std::abs(h - 32);
    if (best < 0 || distance < bestDistance || (distance == bestDistance && depth > bestDepth)) {
      best = i;
      bestDistance = distance;
      bestDepth = depth;
    }
  }
  if (best < 0) return false;
  const size_t at = 6 + static_cast<size_t>(best) * 16;
  // This entry's range was already checked in the loop.
  const Bytes image{file.data + file.u32(at + 12), file.u32(at + 8)};
  CursorFrame frame;
  if (!(isPng(image) ? decodePngEntry(image, &frame) : decodeBmpEntry(image, &frame))) return false;
  // Icons (type 1) have no hot spot: their planes and depth sit there.
  frame.hotX = type == 2 ? file.u16(at + 4) : 0;
  frame.hotY = type == 2 ? file.u16(at + 6) : 0;
  // The hot spot is clamped into the frame.
  if (frame.hotX >= frame.width) frame.hotX = frame.width - 1;
  if (frame.hotY >= frame.height) frame.hotY = frame.height - 1;
  *out = std::move(frame);
  return true;
}

bool readAnimatedCursor(const void* data, size_t size, CursorAnimation* out) {
  const Bytes file{static_cast<const uint8_t*>(data), size};
  if (!file.data || !file.has(0, 12) || std::memcmp(file.data, "RIFF", 4) != 0 ||
      std::memcmp(file.data + 8, "ACON", 4) != 0)
    return false;
  // The RIFF size plus its 8-byte header gives the end, clamped to the data actually present.
  size_t end = 8 + static_cast<size_t>(file.u32(4));
  if (end > size) end = size;

  bool haveHeader = false;
  uint32_t frameCount = 0, stepCount = 0, rate = 0, flags = 0;
  Bytes rates{nullptr, 0}, sequence{nullptr, 0};
  CursorAnimation animation;
  // Each chunk is a 4-byte id, a 4-byte length and a body padded to even length; at + 8 <= end
  // keeps the chunk header readable.
  for (size_t at = 12; at + 8 <= end;) {
    const uint8_t* id = file.data + at;
    const size_t length = file.u32(at + 4);
    const size_t body = at + 8;
    // body <= end holds here, so the subtraction cannot wrap, and a body running past the end
    // refuses the file.
    if (length > end - body) return false;
    if (std::memcmp(id, "anih", 4) == 0) {
      // Bytes 4, 8, 28 and 32 of the anih body give the frame count, step count, default step time
      // and flags.
      if (length < 36) return false;
      frameCount = file.u32(body + 4);
      stepCount = file.u32(body + 8);
      rate = file.u32(body + 28);
      flags = file.u32(body + 32);
      haveHeader = true;
    } else if (std::memcmp(id, "rate", 4) == 0) {
      // The rate and seq chunks are kept as views and read only once every chunk has been seen.
      rates = Bytes{file.data + body, length};
    } else if (std::memcmp(id, "seq ", 4) == 0) {
      sequence = Bytes{file.data + body, length};
    } else if (std::memcmp(id, "LIST", 4) == 0 && length >= 4 && std::memcmp(file.data + body, "fram", 4) == 0) {
      if (haveHeader && (flags & 1) == 0) return false;  // raw bitmaps, not cursor files
      // Each "icon" item is parsed as a cursor file, and one bad frame refuses the whole file;
      // other item ids are skipped.
      for (size_t item = body + 4; item + 8 <= body + length;) {
        const size_t itemLength = file.u32(item + 4);
        if (itemLength > body + length - (item + 8)) return false;
        if (std::memcmp(file.data + item, "icon", 4) == 0) {
          CursorFrame frame;
          if (!readCursorFile(file.data + item + 8, itemLength, &frame)) return false;
          animation.frames.push_back(std::move(frame));
        }
        item += 8 + itemLength + (itemLength & 1);
      }
    }
    at = body + length + (length & 1);
  }
  if (!haveHeader || (flags & 1) == 0 || animation.frames.empty()) return false;
  // A header frame count of 0, or one above the frames found, becomes the number of frames found.
  if (frameCount == 0 || frameCount > animation.frames.size()) frameCount = static_cast<uint32_t>(animation.frames.size());
  if (stepCount == 0) stepCount = frameCount;
  // The step count is bounded so the vectors below stay small.
  if (stepCount > 65536) return false;
  // A seq or rate chunk must hold 4 bytes for every step.
  if (sequence.data && sequence.size < size_t{stepCount} * 4) return false;
  if (rates.data && rates.size < size_t{stepCount} * 4) return false;
  // Without a sequence the steps play the frames in order, so extra steps are dropped.
  if (!sequence.data && stepCount > frameCount) stepCount = frameCount;
  for (uint32_t s = 0; s < stepCount; ++s) {
    const uint32_t frame = sequence.data ? sequence.u32(s * 4) : s;
    // Every step must name a frame that was loaded and kept.
    if (frame >= frameCount) return false;
    uint32_t jiffies = rates.data ? rates.u32(s * 4) : rate;
    if (jiffies == 0) jiffies = 1;
    // A time of 0 becomes 1, and times are capped so the int32_t cast stays positive.
    if (jiffies > 0x7FFFFFFF) jiffies = 0x7FFFFFFF;
    animation.sequence.push_back(static_cast<int32_t>(frame));
    animation.steps.push_back(static_cast<int32_t>(jiffies));
  }
  // Frames beyond the frame count are dropped after the steps were checked against it.
  animation.frames.resize(frameCount);
  *out = std::move(animation);
  return true;
}

void cursorFrameFromImage(const Image* image, CursorFrame* out) {
  *out = CursorFrame{};
  if (!image) return;
  out->width = image->width;
  out->height = image->height;
  out->pixels.resize(static_cast<size_t>(image->pixelCount));
  for (int32_t i = 0; i < image->pixelCount; ++i) {
    const uint32_t p = image->pixels[i];
    // For example, alpha 127 gives 0 and alpha 128 gives the colour made fully opaque.
    out->pixels[static_cast<size_t>(i)] = (p >> 24) < 128 ? 0 : (p | 0xFF000000u);
  }
}
