// The image record and the image file front.
#include "images/image.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "images/byte_order.h"
#include "images/tga.h"
#include "images/tlg.h"
#include "platform/large_block.h"
#include "runtime/safe_write.h"
#include "script/script.h"
// The fuzz builds of the TLG and TGA readers leave the library codecs out.
#ifndef ENGINE_OWN_CODECS_ONLY
#include "images/bmp.h"
#include "images/jpeg.h"
#include "images/png.h"
// These flags decide which saver slots and format cases exist below; without them BMP, PNG and
// JPEG data still sniffs as its format but loadImage returns null and their saver slots stay null.
#define ENGINE_HAVE_PNG 1
#define ENGINE_HAVE_JPEG 1
#define ENGINE_HAVE_BMP 1
#endif

namespace {
// The engine writes pictures on its main thread; tools and tests may write from others.
thread_local int t_imageFileError = 0;

// Records the failure's errno, or EIO when the call left errno at 0, so imageFileError never reads
// 0 after a failed write; a success keeps the earlier value, which saveImage clears before each
// save.
int keepFileError(int written) {
  if (!written) t_imageFileError = errno ? errno : EIO;
  return written;
}
}  // namespace

int writeImageFile(const char* path, const void* data, size_t size) {
  return keepFileError(writeFileSafely(path, data, size));
}

FILE* beginImageFile(const char* path, std::string& temporary) {
  FILE* stream = beginSafeWrite(path, temporary);
  // A null stream counts as the failure; the boolean passed only decides whether an error is kept.
  keepFileError(stream != nullptr);
  return stream;
}

int endImageFile(FILE* stream, const std::string& temporary, const char* path, bool complete) {
  return keepFileError(endSafeWrite(stream, temporary, path, complete));
}

int imageFileError() { return t_imageFileError; }

namespace {
// Each buffer starts this many bytes before its pixels with the size of its own mapping
// (0: from the heap), so that freeImagePixels knows how to give it back. The pixels start
// on a cache line of their own: a 32-byte vector load or store then never straddles two.
constexpr size_t kPixelsOffset = 64;
}  // namespace

uint32_t* allocImagePixels(int width, int height) {
  if (width < 1 || height < 1) return nullptr;
  // The buffer is width*height pixels plus one spare row of width words, then height more bytes:
  // 100 x 50 gives (5000 + 100) * 4 + 50 = 20250 bytes, rounded up to 20288 and grown by the
  // 64-byte header to 20352.
  uint64_t words = uint64_t(width) * uint64_t(height) + uint64_t(width);
  uint64_t bytes = words * 4 + uint64_t(height);
  // The pixel count must fit the int32 pixelCount that createImage computes, and the whole request
  // stays at or under 1 TiB.
  if (uint64_t(width) * uint64_t(height) > 0x7FFFFFFF || bytes > (uint64_t(1) << 40)) return nullptr;
  // Rounding to a multiple of 64 keeps the size a multiple of the alignment, which
  // std::aligned_alloc requires.
  size_t total = ((size_t(bytes) + 63) & ~size_t(63)) + kPixelsOffset;
  // Pictures of screen size and up get a mapping of their own: read-ahead workers fill
  // several at once, and fresh heap memory would fault in page by page.
  size_t mapped = 0;
  void* block = total >= kLargeBlockMin ? mapLargeBlock(total, &mapped) : std::aligned_alloc(64, total);
  if (!block) return nullptr;
  // The header records the mapping's size, or 0 when the block came from aligned_alloc, for
  // freeImagePixels to read back.
  std::memcpy(block, &mapped, sizeof mapped);
  uint32_t* pixels = reinterpret_cast<uint32_t*>(static_cast<char*>(block) + kPixelsOffset);
  // Only the spare row is zeroed; the pixels and the trailing height bytes are left as the
  // allocator gave them.
  std::memset(pixels + size_t(width) * size_t(height), 0, size_t(width) * 4);
  return pixels;
}

void freeImagePixels(uint32_t* pixels) {
  if (!pixels) return;
  // Only pointers returned by allocImagePixels may come here: the header before the pixels decides
  // between unmapping and free.
  char* block = reinterpret_cast<char*>(pixels) - kPixelsOffset;
  size_t mapped;
  std::memcpy(&mapped, block, sizeof mapped);
  if (mapped)
    unmapLargeBlock(block, mapped);
  else
    std::free(block);
}

Image* createImage(int width, int height, int bits) {
  if (width < 1 || height < 1) return nullptr;
  // calloc leaves name empty and left, top and mode at 0, so a fresh record is a whole picture at
  // the origin.
  Image* image = static_cast<Image*>(std::calloc(1, sizeof(Image)));
  if (!image) return nullptr;
  image->pixels = allocImagePixels(width, height);
  if (!image->pixels) {
    std::free(image);
    return nullptr;
  }
  image->width = width;
  image->height = height;
  image->bits = bits;
  // Cannot overflow: allocImagePixels refused counts above 0x7FFFFFFF.
  image->pixelCount = width * height;
  return image;
}

void freeImage(Image** image) {
  if (!image || !*image) return;
  freeImagePixels((*image)->pixels);
  std::free(*image);
  *image = nullptr;
}

namespace {

enum class Format { Unknown, Tlg, Bmp, Png, Jpeg, Tga };

Format sniff(const void* data, int size) {
  if (!data || size < 2) return Format::Unknown;
  const uint8_t* d = static_cast<const uint8_t*>(data);
  // Takes the first two bytes as a little-endian 16-bit value; TGA has no such signature, so it is
  // tried only when none of the others match.
  switch (d[0] | d[1] << 8) {
    case 0x4C54: return Format::Tlg;
    case 0x4D42: return Format::Bmp;
    case 0x5089: return Format::Png;
    case 0xD8FF: return Format::Jpeg;
    default: return passesTgaTest(d, size) ? Format::Tga : Format::Unknown;
  }
}

#ifdef ENGINE_HAVE_BMP
int saveBmpEntry(const char* path, Image* image, int depth, int level, int option) {
  return saveBmpImage(path, image, depth, level, option);
}
#endif
#ifdef ENGINE_HAVE_PNG
int savePngEntry(const char* path, Image* image, int depth, int level, int option) {
  return savePngImage(path, image, depth, level, option);
}
#endif
#ifdef ENGINE_HAVE_JPEG
int saveJpegEntry(const char* path, Image* image, int depth, int level, int option) {
  return saveJpegImage(path, image, depth, level, option);
}
#endif
int saveTlgEntry(const char* path, Image* image, int depth, int level, int option) {
  return saveTlgImage(path, image, depth, level, option);
}
// The TGA saver takes no option, so the table's shared signature is met by ignoring it.
int saveTgaEntry(const char* path, Image* image, int depth, int level, int) {
  return saveTgaImage(path, image, depth, level);
}

}  // namespace

// The TLG and TGA slots are always filled; the other three depend on the codec flags above.
ImageSaver g_imageSavers[5] = {
#ifdef ENGINE_HAVE_BMP
    saveBmpEntry,
#else
    nullptr,
#endif
#ifdef ENGINE_HAVE_PNG
    savePngEntry,
#else
    nullptr,
#endif
#ifdef ENGINE_HAVE_JPEG
    saveJpegEntry,
#else
    nullptr,
#endif
    saveTlgEntry,
    saveTgaEntry,
};

void readTlgHeader(const void* data, int size, int* width, int* height, int* bits) {
  if (!data || size < 0) return;
  const uint8_t* d = static_cast<const uint8_t*>(data);
  size_t n = size_t(size);
  size_t at = 0;
  // A container starts with an 11-byte signature and a 4-byte length, so its raw stream begins at
  // byte 15; a raw file is read from byte 0.
  if (n >= 7 && std::memcmp(d, "TLG0.0\0", 7) == 0) at = 15;
  if (n < at + 7) return;
  const uint8_t* s = d + at;
  // TLG5 keeps its colour byte count at 11 and width and height at 12 and 16, needing 20 bytes;
  // TLG6 keeps width and height at 15 and 19, needing 23. Bits is 8 times that byte, so 4 gives
  // 32.
  if (std::memcmp(s, "TLG5.0\0", 7) == 0) {
    if (n < at + 20) return;
    *width = int(readLe32(s + 12));
    *height = int(readLe32(s + 16));
    *bits = 8 * s[11];
  } else if (std::memcmp(s, "TLG6.0\0", 7) == 0) {
    if (n < at + 23) return;
    *width = int(readLe32(s + 15));
    *height = int(readLe32(s + 19));
    *bits = 8 * s[11];
  }
}

void loadHeader(const void* data, int size, int* width, int* height, int* bits) {
  switch (sniff(data, size)) {
    case Format::Tlg: readTlgHeader(data, size, width, height, bits); break;
#ifdef ENGINE_HAVE_BMP
    case Format::Bmp: readBmpHeader(data, size, width, height, bits); break;
#endif
#ifdef ENGINE_HAVE_PNG
    case Format::Png: readPngHeader(data, size, width, height, bits); break;
#endif
#ifdef ENGINE_HAVE_JPEG
    case Format::Jpeg: readJpegHeader(data, size, width, height, bits); break;
#endif
    case Format::Tga: readTgaHeader(data, size, width, height, bits); break;
    default: break;
  }
}

Image* loadImage(const void* data, int size) {
  switch (sniff(data, size)) {
    // TLG data of 47 bytes or less is refused before the codec sees it.
    case Format::Tlg: return size > 47 ? loadTlgImage(data, size) : nullptr;
#ifdef ENGINE_HAVE_BMP
    case Format::Bmp: return loadBmpImage(data, size);
#endif
#ifdef ENGINE_HAVE_PNG
    case Format::Png: return loadPngImage(data, size);
#endif
#ifdef ENGINE_HAVE_JPEG
    case Format::Jpeg: return loadJpegImage(data, size);
#endif
    case Format::Tga: return loadTgaImage(data, size);
    default: return nullptr;
  }
}

int loadImageData(Image* image, const void* data, int size, void* buffer, int bufferSize) {
  // No TLG case: TLG data falls to the default and returns 0 without touching the record. Only the
  // TGA decoder receives the caller's scratch buffer.
  switch (sniff(data, size)) {
#ifdef ENGINE_HAVE_BMP
    case Format::Bmp: return decodeBmpData(image, data, size);
#endif
#ifdef ENGINE_HAVE_PNG
    case Format::Png: return decodePngData(image, data, size);
#endif
#ifdef ENGINE_HAVE_JPEG
    case Format::Jpeg: return decodeJpegData(image, data, size);
#endif
    case Format::Tga: return decodeTgaData(image, data, size, buffer, bufferSize);
    default: return 0;
  }
}

int loadTags(const void* data, int size, int* left, int* top, int* mode) {
  if (!data || size < 15) return 0;
  const uint8_t* d = static_cast<const uint8_t*>(data);
  if (std::memcmp(d, "TLG0.0\0sds\x1a", 11) != 0) return 0;
  // Widened to 64 bits so the bound below cannot wrap for a huge length.
  uint64_t l = readLe32(d + 11);
  // The fixed layout written by saveTlgImage: Mode's 4 bytes end at 55 + L.
  if (uint64_t(size) < 55 + l) return 0;
  // With L = 100 the chunk name sits at 115 and Left, Top and Mode at 129, 140 and 151, so at
  // least 155 bytes are needed.
  if (std::memcmp(d + 15 + l, "tags", 4) != 0) return 0;
  *left = int(readLe32(d + 29 + l));
  *top = int(readLe32(d + 40 + l));
  *mode = int(readLe32(d + 51 + l));
  return 1;
}

int saveImage(const char* path, Image* image, int format, int depth, int level, int option) {
  // Cleared first so imageFileError describes only this call; a saver that refuses the picture
  // without touching the disk leaves it 0.
  t_imageFileError = 0;
  if (format < 0 || format > 4 || !g_imageSavers[format]) return 0;
  return g_imageSavers[format](path, image, depth, level, option);
}

int saveNamedImage(const char* path, Image* image, int format, int depth, int level, int option) {
  const int saved = saveImage(path, image, format, depth, level, option);
  // Only a disk failure is reported here; a refusal has already printed its reason and keeps the
  // error at 0.
  if (!saved && imageFileError()) reportFileFailure(path ? path : "", imageFileError());
  return saved;
}
