// The alpha channel JPEG files carry in an APP2 "ALP" segment: raw bytes, a grey JPEG, a
// zlib stream or a grey PNG, held in the segment (and the ones after it) or appended after
// the end of the JPEG stream.
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "images/image.h"
#include "images/byte_order.h"
#include "images/jpeg_internal.h"
#include "images/png.h"

namespace {


// Decodes one encoding (0 raw, 1 grey JPEG, 2 zlib, 3 grey PNG) into a new plane.
unsigned char* decodePlane(int encoding, const uint8_t* data, size_t size, int width,
                           int height, bool appended) {
  // The buffer holds n + n / 8 + 12 bytes, not just n, so an appended zlib stream has room to
  // inflate past the plane. For 100 x 100 pixels that is 10000 + 1250 + 12 = 11262 bytes.
  size_t n = static_cast<size_t>(width) * height;
  unsigned char* plane = static_cast<unsigned char*>(malloc(n + n / 8 + 12));
  if (!plane) return nullptr;
  bool ok = false;
  switch (encoding) {
    case 0:
      // Raw bytes are taken only inline, and only when at least width x height bytes are present.
      if (!appended && size >= n) {
        memcpy(plane, data, n);
        ok = true;
      }
      break;
    case 1:
      ok = decodeGreyJpeg(data, size, plane, width, height);
      break;
    case 2: {
      // An appended stream gets the whole buffer as output room and an inline one exactly n bytes.
      // In both cases, fewer than n inflated bytes count as failure.
      uLongf length = static_cast<uLongf>(appended ? n + n / 8 + 12 : n);
      ok = uncompress(plane, &length, data, static_cast<uLong>(size)) == Z_OK && length >= n;
      break;
    }
    case 3:
      ok = decodeGreyPng(data, size, plane, width, height);
      break;
  }
  if (!ok) {
    free(plane);
    return nullptr;
  }
  return plane;
}

}  // namespace

unsigned char* readJpegAlpha(const uint8_t* d, size_t size, int width, int height) {
  // at is the offset of the 0xFF byte. The big-endian length at at + 2 counts itself, and the
  // 8-byte header at at + 4 holds "ALP", the kind byte and a little-endian 32-bit value. So at +
  // 12 must lie inside the data, and the length must be at least 10.
  long at = findJpegMarker(d, size, 0xE2);
  if (at < 0 || static_cast<size_t>(at) + 12 > size) return nullptr;
  size_t length = readBe16(d + at + 2);
  if (length < 10 || static_cast<size_t>(at) + 2 + length > size) return nullptr;
  const uint8_t* data = d + at + 4;
  if (memcmp(data, "ALP", 3) != 0) return nullptr;
  int kind = data[3];
  uint32_t v = readLe32(data + 4);
  // Kinds 0x11 to 0x13 mean the plane was appended after the JPEG stream at file offset v, as
  // appendJpegAlpha writes it. It is decoded from there to the end of the data.
  if (kind >= 0x10) {
    if (kind < 0x11 || kind > 0x13 || v >= size) return nullptr;
    return decodePlane(kind - 0x10, d + v, size - v, width, height, true);
  }
  if (kind > 3 || v > size) return nullptr;
  // Inline: the first part follows the 8 header bytes, the rest fills the next segments.
  unsigned char* gathered = static_cast<unsigned char*>(malloc(v ? v : 1));
  if (!gathered) return nullptr;
  // A segment carries at most 65535 bytes after its marker. So the first holds at most 65535 - 10
  // = 65525 payload bytes and each later one 65535 - 2 = 65533.
  size_t have = std::min<size_t>({v, 65525, length - 2 - 8});
  memcpy(gathered, data + 8, have);
  size_t segment = static_cast<size_t>(at);
  while (have < v) {
    // The next segment starts right after the length bytes and contents of this one. For v =
    // 100000 in full segments, the first gives 65525 bytes and the next the remaining 34475.
    segment += readBe16(d + segment + 2) + 2;
    if (segment + 4 > size) break;
    size_t segmentLength = readBe16(d + segment + 2);
    if (segmentLength < 2 || segment + 2 + segmentLength > size) break;
    size_t part = std::min<size_t>({v - have, 65533, segmentLength - 2});
    memcpy(gathered + have, d + segment + 4, part);
    have += part;
  }
  // A plane cut short by the end of the data is rejected, not decoded in part.
  unsigned char* plane =
      have == v ? decodePlane(kind, gathered, v, width, height, false) : nullptr;
  free(gathered);
  return plane;
}

bool appendJpegAlpha(const Image* image, int quality, int options, unsigned char** buffer,
                     size_t* size) {
  size_t n = static_cast<size_t>(image->pixelCount);
  unsigned char* plane = static_cast<unsigned char*>(malloc(n));
  if (!plane) return false;
  for (size_t i = 0; i < n; ++i) plane[i] = static_cast<unsigned char>(image->pixels[i] >> 24);

  unsigned char *j = nullptr, *p = nullptr;
  size_t jSize = 0, pSize = 0;
  uLongf zSize = compressBound(static_cast<uLong>(n));
  unsigned char* z = static_cast<unsigned char*>(malloc(zSize));
  bool zOk = z && compress2(z, &zSize, plane, static_cast<uLong>(n), 9) == Z_OK;
  bool jOk = encodeAlphaJpeg(plane, image->width, image->height, quality, options, &j, &jSize);
  bool pOk = encodeAlphaPng(plane, image->width, image->height, &p, &pSize);
  free(plane);
  // A failed encoding never wins the choice.
  const size_t kNever = ~size_t(0);
  size_t J = jOk ? jSize : kNever, Z = zOk ? zSize : kNever, P = pOk ? pSize : kNever;
  int encoding;
  // The smallest size wins. On a tie, zlib is preferred to either other encoding and PNG to JPEG.
  // For J = 500, Z = 800 and P = 600, J < Z and J < P, so JPEG (1) is chosen.
  if (J >= Z)
    encoding = P < Z ? 3 : 2;
  else
    encoding = J < P ? 1 : 3;
  const unsigned char* chosen = encoding == 1 ? j : encoding == 2 ? z : p;
  size_t chosenSize = encoding == 1 ? J : encoding == 2 ? Z : P;
  // chosenSize is kNever only when all three encodings failed.
  bool ok = chosenSize != kNever;
  if (ok) {
    auto* grown = static_cast<unsigned char*>(realloc(*buffer, *size + chosenSize));
    ok = grown != nullptr;
    if (ok) {
      *buffer = grown;
      memcpy(grown + *size, chosen, chosenSize);
      // The offset written is the old size, where the appended plane starts, stored little-endian
      // to match readLe32 in readJpegAlpha. Without an ALP header, the plane is appended but
      // nothing points to it.
      long at = findJpegMarker(grown, *size, 0xE2);
      if (at >= 0 && static_cast<size_t>(at) + 12 <= *size) {
        uint8_t* data = grown + at + 4;
        data[3] = static_cast<uint8_t>(0x10 + encoding);
        for (int i = 0; i < 4; ++i) data[4 + i] = static_cast<uint8_t>(*size >> (8 * i));
      }
      *size += chosenSize;
    }
  }
  free(j);
  free(z);
  free(p);
  return ok;
}
