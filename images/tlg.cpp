// TLG container ("TLG0.0" with chunks), tags and the load/save entry points.
#include "images/tlg.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "images/byte_order.h"
#include "images/tlg_kernels.h"
#include "images/tlg_messages.h"
#include "images/tlg_stream.h"

namespace {
// Signatures are compared over 11 bytes, embedded NUL included; the container's is followed by a
// 32-bit raw length, so raw data starts at byte 15.
const char kContainerSignature[] = "TLG0.0\0sds\x1a";
const char kTlg5Signature[] = "TLG5.0\0raw\x1a";
const char kTlg6Signature[] = "TLG6.0\0raw\x1a";

// Decimal digits at *at (none reads as 0); false on a value too large to be a length.
bool readDecimal(const uint8_t* text, size_t end, size_t* at, size_t* value) {
  size_t v = 0;
  while (*at < end && text[*at] >= '0' && text[*at] <= '9') {
    v = v * 10 + (text[*at] - '0');
    // Stopping once v passes end keeps it from overflowing; no length can exceed the text anyway.
    if (v > end) return false;
    ++*at;
  }
  *value = v;
  return true;
}

// Reads entries as saveTlgImage writes them: length, one byte, key, one byte, length, one byte,
// value, one byte, e.g. "1:", key byte 2, "=4:", four bytes, ",". Separators are skipped
// unchecked, and any length beyond the text ends parsing.
void parseTags(Image* image, TlgTagCallback tag, const uint8_t* text, size_t size) {
  size_t at = 0;
  std::vector<char> key, value;
  while (at < size) {
    size_t keyLength, valueLength;
    if (!readDecimal(text, size, &at, &keyLength)) return;
    ++at;
    if (at > size || keyLength > size - at) return;
    key.assign(text + at, text + at + keyLength);
    key.push_back(0);
    at += keyLength + 1;
    if (at > size) return;
    if (!readDecimal(text, size, &at, &valueLength)) return;
    ++at;
    if (at > size || valueLength > size - at) return;
    value.assign(text + at, text + at + valueLength);
    value.push_back(0);
    at += valueLength + 1;
    tag(image, key.data(), keyLength, value.data(), valueLength);
  }
}
}  // namespace

bool setTlgImageSize(Image* image, int width, int height, int colours) {
  // A second call fails because pixels are already set; bits becomes 8 per colour, e.g. 24 for
  // three.
  if (width < 1 || height < 1 || image->pixels) return false;
  uint32_t* pixels = allocImagePixels(width, height);
  if (!pixels) return false;
  image->pixels = pixels;
  image->width = width;
  image->height = height;
  image->pixelCount = width * height;
  image->bits = 8 * colours;
  return true;
}

uint32_t* tlgImageRow(Image* image, int y) {
  // readTlg5 passes -1 after each finished row; here that just returns null.
  if (y < 0) return nullptr;
  return image->pixels + size_t(y) * size_t(image->width);
}

void setTlgImageTag(Image* image, const char* key, size_t keyLength, const char* value, size_t valueLength) {
  if (keyLength < 1) return;
  // Key byte 1 sets the name, cut to fit with a NUL; 2, 3 and 4 set Left, Top and Mode from four
  // little-endian bytes, and shorter values are ignored.
  switch (key[0]) {
    case 1: {
      size_t n = strnlen(value, valueLength);
      if (n > sizeof image->name - 1) n = sizeof image->name - 1;
      std::memcpy(image->name, value, n);
      image->name[n] = 0;
      break;
    }
    case 2: case 3: case 4: {
      if (valueLength < 4) return;
      int32_t v = int32_t(readLe32(reinterpret_cast<const uint8_t*>(value)));
      if (key[0] == 2) image->left = v;
      else if (key[0] == 3) image->top = v;
      else image->mode = v;
      break;
    }
    default: break;
  }
}

bool readTlgRaw(Image* image, TlgSizeCallback size, TlgRowCallback row, MemoryReader* reader) {
  char signature[11];
  if (reader->read(signature, 11) != 11) return false;
  if (std::memcmp(signature, kTlg5Signature, 11) == 0) return readTlg5(image, size, row, reader);
  if (std::memcmp(signature, kTlg6Signature, 11) == 0) return readTlg6(image, size, row, reader);
  return false;
}

bool readTlgStream(Image* image, TlgSizeCallback size, TlgRowCallback row, TlgTagCallback tag,
                   MemoryReader* reader) {
  char signature[11];
  long n = reader->read(signature, 11);
  // Without the container signature the stream is rewound and read as raw TLG5 or TLG6, with no
  // tags.
  if (n != 11 || std::memcmp(signature, kContainerSignature, 11) != 0) {
    reader->setPosition(0);
    return readTlgRaw(image, size, row, reader);
  }
  uint32_t rawLength = reader->read32();
  bool ok = readTlgRaw(image, size, row, reader);
  // Chunks start at 15 plus the stored raw length, clamped to the data, whatever the raw decoder
  // consumed; a failed decode still lets tags be read, but the result stays false.
  reader->setPosition(uint32_t(std::min<uint64_t>(15 + uint64_t(rawLength), reader->size)));
  while (reader->remaining() >= 4) {
    char name[4];
    reader->read(name, 4);
    bool complete = true;
    uint32_t chunkSize = reader->read32(&complete);
    if (!complete) break;
    if (std::memcmp(name, "tags", 4) == 0) {
      // A chunk that claims more than is left is read as far as the data goes.
      uint32_t take = std::min(chunkSize, reader->remaining());
      std::vector<uint8_t> text(size_t(take) + 1);
      reader->read(text.data(), take);
      text[take] = 0;
      if (tag) parseTags(image, tag, text.data(), take);
    } else {
      reader->seek(std::min<int64_t>(chunkSize, reader->remaining()), 1);
    }
  }
  return ok;
}

Image* loadTlgImage(const void* data, int size) {
  if (!data || size < 48) return nullptr;
  ensureTlgKernels();
  Image* image = static_cast<Image*>(std::calloc(1, sizeof(Image)));
  if (!image) return nullptr;
  MemoryReader reader{static_cast<const uint8_t*>(data), uint32_t(size), 0};
  bool ok = readTlgStream(image, setTlgImageSize, tlgImageRow, setTlgImageTag, &reader);
  // A refused or broken stream gives no image rather than a record without pixels.
  if (!ok || !image->pixels) {
    freeImage(&image);
    return nullptr;
  }
  return image;
}

int saveTlgImage(const char* path, Image* image, int depth, int tlg6, int) {
  ensureTlgKernels();
  if (!image) {
    std::printf(kTlgEmptyImage, path ? path : "");
    std::fflush(stdout);
    return 0;
  }
  if (depth == 0) depth = image->bits;
  int bpp = depth / 8;
  // Only 8, 24 or 32 bits pass, as bpp 1, 3 or 4.
  if ((bpp != 1 && bpp != 3 && bpp != 4) || !image->pixels || image->width < 1 || image->height < 1) return 0;
  size_t count = size_t(image->width) * size_t(image->height);
  std::vector<uint8_t> source(count * bpp);
  const uint8_t* px = reinterpret_cast<const uint8_t*>(image->pixels);
  if (bpp == 4) {
    std::memcpy(source.data(), px, count * 4);
  } else {
    for (size_t i = 0; i < count; ++i)
      for (int c = 0; c < bpp; ++c) source[i * bpp + c] = px[i * 4 + c];
  }
  std::vector<const uint8_t*> rows(image->height);
  for (int y = 0; y < image->height; ++y) rows[y] = source.data() + size_t(y) * image->width * bpp;
  // Colour type 3, 6 or 7 makes writeTlg5 store 1, 3 or 4 planes.
  TlgRowTable table{image->width, image->height, rows.data(), bpp == 1 ? 3 : bpp == 4 ? 7 : 6};

  MemoryWriter writer(count * 4 + 256);
  // The "0000" placeholder is patched once the raw stream's length is known.
  bool container = image->name[0] != 0 || image->mode != 0;
  if (container) {
    writer.write(kContainerSignature, 11);
    writer.write("0000", 4);
  }
  if (tlg6) {
    if (!SaveTLG6(&table, &writer)) return 0;
  } else {
    writeTlg5(&table, &writer);
  }
  if (container) {
    size_t end = writer.position;
    writer.position = 11;
    // The length counts everything after the 15-byte container head, e.g. a raw stream ending at
    // 1015 stores 1000.
    writer.write32(uint32_t(end - 15));
    writer.position = end;
    size_t nameLength = strnlen(image->name, sizeof image->name);
    if (nameLength >= 3) std::memcpy(image->name + nameLength - 3, "tlg", 3);
    std::vector<uint8_t> text;
    auto put = [&](const void* p, size_t n) {
      const uint8_t* b = static_cast<const uint8_t*>(p);
      text.insert(text.end(), b, b + n);
    };
    // Left, Top and Mode go out under keys 2, 3 and 4 as four little-endian bytes, then the name
    // under key 1 with a decimal length, matching parseTags and setTlgImageTag.
    const int32_t values[3] = {image->left, image->top, image->mode};
    for (int k = 0; k < 3; ++k) {
      const char head[] = {'1', ':', char(2 + k), '=', '4', ':'};
      put(head, sizeof head);
      uint8_t v[4] = {uint8_t(values[k]), uint8_t(values[k] >> 8), uint8_t(values[k] >> 16),
                      uint8_t(values[k] >> 24)};
      put(v, 4);
      put(",", 1);
    }
    char head[32];
    int headLength = std::snprintf(head, sizeof head, "1:%c=%d:", 1, int(nameLength));
    put(head, size_t(headLength));
    put(image->name, nameLength);
    writer.write("tags", 4);
    writer.write32(uint32_t(text.size()));
    writer.write(text.data(), text.size());
  }
  // Any buffered write failure gives 0; otherwise writeImageFile's result is returned.
  if (writer.failed) return 0;
  return writeImageFile(path, writer.data, writer.position);
}
