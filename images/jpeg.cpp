// JPEG reader and writer through the libjpeg 6.2 interface over memory. Colour crosses
// the interface as BGRA/BGRX groups, grey as one byte per pixel. Errors in the data come
// back to the caller through a jump instead of ending the process.
#include "images/jpeg.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
// clang-format off
#include <csetjmp>
#include <jpeglib.h>
// clang-format on

#include "images/blend.h"
#include "images/byte_order.h"
#include "images/image.h"
#include "images/image_ops_limits.h"
#include "images/image_ops_messages.h"
#include "images/jpeg_internal.h"
#include "runtime/files.h"

namespace {

// manager must stay the first member: libjpeg hands back info->err, which the callbacks cast to
// JpegError to reach jump.
struct JpegError {
  jpeg_error_mgr manager;
  jmp_buf jump;
};

// Replaces libjpeg's exiting handler: prints the library's message, then jumps back to the setjmp
// of the function running the codec and never returns.
void jpegErrorExit(j_common_ptr info) {
  auto* e = reinterpret_cast<JpegError*>(info->err);
  char text[JMSG_LENGTH_MAX];
  info->err->format_message(info, text);
  printf("JPEG: %s\n", text);
  fflush(stdout);
  longjmp(e->jump, 1);
}

// Real progressive files carry a dozen scans; thousands of tiny scans each walk the
// whole coefficient buffer, so a file may ask for minutes of work. Stop after this many,
// and bound the whole work (scans times pixels) too: the largest picture gets 16 scans.
constexpr int kMaxJpegScans = 256;
constexpr int64_t kMaxJpegScanPixels = kMaxDecodePixels * 16;

// Allows kMaxJpegScanPixels / pixels scans, clamped to 1-256: an 8192 x 8192 picture gets
// 1073741824 / 67108864 = 16, a 1000 x 1000 one the cap of 256.
int scanLimit(const jpeg_decompress_struct& decoder) {
  const int64_t pixels = std::max<int64_t>(1, int64_t(decoder.image_width) * decoder.image_height);
  return static_cast<int>(std::clamp<int64_t>(kMaxJpegScanPixels / pixels, 1, kMaxJpegScans));
}

void stopAfterScanLimit(j_common_ptr info) {
  auto* decoder = reinterpret_cast<j_decompress_ptr>(info);
  const int limit = scanLimit(*decoder);
  // libjpeg calls this monitor as it works; input_scan_number is the scan being read, so the jump
  // fires on the first scan past the limit and the decode fails as on a data error.
  if (decoder->input_scan_number <= limit) return;
  printf("JPEG: more than %d scans of %u x %u pixels\n", limit, decoder->image_width, decoder->image_height);
  fflush(stdout);
  longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

int32_t le32(const uint8_t* p) {
  // The top byte is widened to unsigned before its shift so a value of 0x80 or more does not
  // overflow int.
  return static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24);
}
void putLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

void readJpegPosition(Image* image, const uint8_t* d, size_t size) {
  // The position lives in the first APP1 segment; its big-endian length counts its own two bytes,
  // so the data begins at at + 4.
  long at = findJpegMarker(d, size, 0xE1);
  if (at < 0 || static_cast<size_t>(at) + 4 > size) return;
  size_t length = readBe16(d + at + 2);
  // The fixed head is 16 bytes: the 4-byte "pos" tag with its terminator, then Left, Top and Mode,
  // little-endian.
  if (length < 2 + 16 || static_cast<size_t>(at) + 2 + length > size) return;
  const uint8_t* data = d + at + 4;
  if (memcmp(data, "pos", 4) != 0) return;
  image->left = le32(data + 4);
  image->top = le32(data + 8);
  image->mode = le32(data + 12);
  // The name may fill the rest of the segment up to 255 bytes and stops at its first zero; zeroing
  // name first keeps it terminated. A 258-byte segment, as encodeColour writes, gives room 240.
  size_t room = std::min<size_t>(length - 2 - 16, sizeof image->name - 1);
  size_t n = strnlen(reinterpret_cast<const char*>(data + 16), room);
  memset(image->name, 0, sizeof image->name);
  memcpy(image->name, data + 16, n);
}


// Decodes into the image; no C++ objects live in this frame (the error path jumps).
int decodeInto(Image* image, const uint8_t* d, size_t size) {
  jpeg_decompress_struct info;
  JpegError error;
  jpeg_progress_mgr progress{};
  progress.progress_monitor = stopAfterScanLimit;
  // volatile so the error path after longjmp sees the buffer's current value.
  unsigned char* volatile line = nullptr;
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = jpegErrorExit;
  // Every libjpeg failure lands here with code 21; only libjpeg state and the line need releasing,
  // as a longjmp skips destructors.
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&info);
    free(line);
    return 21;
  }
  jpeg_create_decompress(&info);
  info.progress = &progress;
  jpeg_mem_src(&info, d, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  // A record of other dimensions is refused with 21 rather than written past its rows.
  if (info.image_width != static_cast<JDIMENSION>(image->width) ||
      info.image_height != static_cast<JDIMENSION>(image->height)) {
    jpeg_destroy_decompress(&info);
    return 21;
  }
  bool grey = info.num_components == 1;
  // BGRA output has the byte order of the pixel words, so colour rows are decoded straight into
  // the image; grey goes through a one-byte-per-pixel line.
  info.out_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGRA;
  info.dct_method = JDCT_FLOAT;
  jpeg_start_decompress(&info);
  if (grey) {
    line = static_cast<unsigned char*>(malloc(static_cast<size_t>(image->width)));
    if (!line) {
      jpeg_destroy_decompress(&info);
      return 20;
    }
  }
  while (info.output_scanline < info.output_height) {
    uint32_t* row = image->pixels + static_cast<size_t>(info.output_scanline) * image->width;
    JSAMPROW target = grey ? line : reinterpret_cast<JSAMPROW>(row);
    jpeg_read_scanlines(&info, &target, 1);
    // Each grey byte spreads to blue, green and red with opaque alpha: 0x80 becomes 0xFF808080.
    if (grey)
      for (int x = 0; x < image->width; ++x) row[x] = 0xFF000000u + line[x] * 0x010101u;
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  free(line);
  return 0;
}

struct PositionSegment {
  uint8_t data[256];
};

bool encodeColour(Image* image, int depth, int quality, int options,
                  const PositionSegment* position, unsigned char** buffer, size_t* size) {
  jpeg_compress_struct info;
  JpegError error;
  unsigned char* volatile line = nullptr;
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = jpegErrorExit;
  if (setjmp(error.jump)) {
    jpeg_destroy_compress(&info);
    free(line);
    free(out);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &out, &outSize);
  // Depths above 16 are encoded as colour; 16 and below as grey.
  int components = depth > 16 ? 4 : 1;
  info.image_width = static_cast<JDIMENSION>(image->width);
  info.image_height = static_cast<JDIMENSION>(image->height);
  info.input_components = components;
  info.in_color_space = components == 4 ? JCS_EXT_BGRX : JCS_GRAYSCALE;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  info.dct_method = JDCT_FLOAT;
  // Bits 0-1 of options: 1 optimised Huffman tables, 2 progressive, anything else the defaults.
  if ((options & 3) == 1) info.optimize_coding = TRUE;
  if ((options & 3) == 2) jpeg_simple_progression(&info);
  // Bits 2-3 pick the luma sampling: 0 gives 2 x 2, 4 gives 2 x 1, 8 gives 1 x 1, and 12 keeps
  // jpeg_set_defaults; chroma is set to 1 x 1. A grey stream has one component and skips this.
  if ((options & 12) != 12 && info.num_components >= 3) {
    int h = (options & 12) == 8 ? 1 : 2, v = (options & 12) == 0 ? 2 : 1;
    info.comp_info[0].h_samp_factor = h;
    info.comp_info[0].v_samp_factor = v;
    for (int c = 1; c < 3; ++c) info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
  }
  jpeg_start_compress(&info, TRUE);
  // Markers go after jpeg_start_compress and before the first scanline, as libjpeg requires; the
  // position segment is always 256 bytes.
  if (position) jpeg_write_marker(&info, JPEG_APP0 + 1, position->data, 256);
  if (depth == 32 || depth == 16) {
    // Written for depths 32 and 16, the same depths for which encodeJpegImage appends the alpha
    // plane after the colour stream.
    static const uint8_t alphaSegment[8] = {'A', 'L', 'P', 0, 0, 0, 0, 0};
    jpeg_write_marker(&info, JPEG_APP0 + 2, alphaSegment, 8);
  }
  if (components == 1) {
    line = static_cast<unsigned char*>(malloc(static_cast<size_t>(image->width)));
    if (!line) {
      // The compressor has started, so it is aborted before being destroyed; the partial output is
      // freed too.
      jpeg_abort_compress(&info);
      jpeg_destroy_compress(&info);
      free(out);
      imageOpMessage("JPEG: ", kImageOutOfMemory);
      return false;
    }
  }
  while (info.next_scanline < info.image_height) {
    const uint32_t* row = image->pixels + static_cast<size_t>(info.next_scanline) * image->width;
    if (components == 1)
      for (int x = 0; x < image->width; ++x) line[x] = greyOf(row[x]);
    // BGRX reads the pixel words directly and ignores their alpha byte.
    JSAMPROW source = components == 1 ? line
                                      : reinterpret_cast<JSAMPROW>(const_cast<uint32_t*>(row));
    jpeg_write_scanlines(&info, &source, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  free(line);
  *buffer = out;
  *size = outSize;
  return true;
}

}  // namespace

long findJpegMarker(const uint8_t* d, size_t size, uint8_t marker) {
  // Starts after the two-byte start-of-image marker.
  size_t i = 2;
  while (i + 1 < size) {
    if (d[i] != 0xFF) {
      ++i;
      continue;
    }
    if (d[i + 1] == marker) return static_cast<long>(i);
    if (i + 3 >= size) break;
    // Skips a whole segment: two marker bytes plus its big-endian length, which counts the length
    // bytes.
    i += 2 + readBe16(d + i + 2);
  }
  // -1 when no segment of that marker is found before the data ends.
  return -1;
}

void readJpegHeader(const void* data, int size, int* width, int* height, int* bits) {
  const uint8_t* d = static_cast<const uint8_t*>(data);
  if (!d || size < 4) return;
  size_t n = static_cast<size_t>(size), i = 2;
  while (i + 1 < n) {
    if (d[i] != 0xFF) {
      ++i;
      continue;
    }
    uint8_t m = d[i + 1];
    // SOF0 to SOF3: height at +5, width at +7 and the component count at +9; bits is 8 per
    // component, so 3 gives 24.
    if (m >= 0xC0 && m <= 0xC3) {
      if (i + 9 >= n) return;
      *height = readBe16(d + i + 5);
      *width = readBe16(d + i + 7);
      *bits = 8 * d[i + 9];
      return;
    }
    if (i + 3 >= n) return;
    i += 2 + readBe16(d + i + 2);
  }
}

Image* loadJpegImage(const void* data, int size) {
  int width = 0, height = 0, bits = 0;
  readJpegHeader(data, size, &width, &height, &bits);
  // Also rejects data whose header was not found, since width and height then stay 0.
  if (!decodeSizeAllowed(width, height)) return nullptr;
  // Starts as 24 bits; decodeJpegData raises it to 32 when an alpha plane is present.
  Image* image = createImage(width, height, 24);
  if (!image) return nullptr;
  if (decodeJpegData(image, data, size) != 0) freeImage(&image);
  return image;
}

int decodeJpegData(Image* image, const void* data, int size) {
  if (!image || !data || size < 4) return 21;
  const uint8_t* d = static_cast<const uint8_t*>(data);
  size_t n = static_cast<size_t>(size);
  int code = decodeInto(image, d, n);
  if (code) return code;
  // Position and alpha are read only after the colour decode succeeded; a missing segment leaves
  // those fields unchanged.
  readJpegPosition(image, d, n);
  // The plane, when present, holds one byte per pixel and is released with free after use.
  unsigned char* plane = readJpegAlpha(d, n, image->width, image->height);
  if (plane) {
    setAlphaFromPlane(image, plane);
    free(plane);
    image->bits = 32;
  }
  return 0;
}

// plane must hold pixelCount bytes; colour is kept and each top byte replaced. Always returns 0.
int setAlphaFromPlane(Image* image, const unsigned char* plane) {
  for (int i = 0; i < image->pixelCount; ++i)
    image->pixels[i] = (image->pixels[i] & 0x00FFFFFF) | static_cast<uint32_t>(plane[i]) << 24;
  return 0;
}

bool encodeJpegImage(Image* image, int depth, int quality, int options, unsigned char** buffer,
                     size_t* size) {
  ensureAlphaTables();  // the grey weights (once; cheap afterwards)
  if (!image || !image->pixels || !buffer || !size) return false;
  if (depth == 0) depth = image->bits;
  PositionSegment position;
  // A whole picture at mode 0 gets no position segment.
  bool withPosition = image->name[0] != 0 || image->mode != 0;
  if (withPosition) {
    memset(position.data, 0, sizeof position.data);
    memcpy(position.data, "pos", 4);
    putLe32(position.data + 4, static_cast<uint32_t>(image->left));
    putLe32(position.data + 8, static_cast<uint32_t>(image->top));
    putLe32(position.data + 12, static_cast<uint32_t>(image->mode));
    size_t n = strnlen(image->name, sizeof image->name - 1);
    // Rewrites the record's own name: a three-letter extension becomes jpg, so base.png turns into
    // base.jpg.
    if (n >= 4 && image->name[n - 4] == '.') memcpy(image->name + n - 3, "jpg", 3);
    // The segment holds 239 name bytes and its terminator; longer names are cut.
    char* name = reinterpret_cast<char*>(position.data + 16);
    size_t kept = std::min<size_t>(n, 239);
    memcpy(name, image->name, kept);
    // The segment's copy ends in jpg whenever at least three bytes are kept, cut or not.
    if (kept >= 3) memcpy(name + kept - 3, "jpg", 3);
  }
  if (!encodeColour(image, depth, quality, options, withPosition ? &position : nullptr, buffer,
                    size))
    return false;
  // Only depths 32 and 16 carry alpha; the others are finished after the colour stream.
  if (depth != 32 && depth != 16) return true;
  if (!appendJpegAlpha(image, quality, options, buffer, size)) {
    free(*buffer);
    *buffer = nullptr;
    imageOpMessage("JPEG: ", kImageOutOfMemory);
    return false;
  }
  return true;
}

int saveJpegImage(const char* path, Image* image, int depth, int quality, int options) {
  if (!image || !image->pixels) {
    imageOpMessagePath("JPEG: ", kImageEmptyFormat, path ? path : "");
    return 0;
  }
  unsigned char* buffer = nullptr;
  size_t size = 0;
  if (!encodeJpegImage(image, depth, quality, options, &buffer, &size)) return 0;
  // The encoded file goes to disk in one write through the temporary-file path; the buffer is
  // freed whether it was written or not.
  const int written = writeImageFile(path, buffer, size);
  free(buffer);
  return written;
}

// Decodes a grey JPEG into plane, which must hold width x height bytes; false on a libjpeg error
// or dimensions other than the ones given.
bool decodeGreyJpeg(const uint8_t* data, size_t size, unsigned char* plane, int width,
                    int height) {
  jpeg_decompress_struct info;
  JpegError error;
  jpeg_progress_mgr progress{};
  progress.progress_monitor = stopAfterScanLimit;
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = jpegErrorExit;
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  info.progress = &progress;
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  if (info.image_width != static_cast<JDIMENSION>(width) ||
      info.image_height != static_cast<JDIMENSION>(height)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  info.out_color_space = JCS_GRAYSCALE;
  info.dct_method = JDCT_FLOAT;
  jpeg_start_decompress(&info);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = plane + static_cast<size_t>(info.output_scanline) * width;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

bool encodeAlphaJpeg(const unsigned char* plane, int width, int height, int quality,
                     int options, unsigned char** buffer, size_t* size) {
  jpeg_compress_struct info;
  JpegError error;
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = jpegErrorExit;
  if (setjmp(error.jump)) {
    jpeg_destroy_compress(&info);
    free(out);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &out, &outSize);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 1;
  info.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  info.dct_method = JDCT_FLOAT;
  // No JFIF header is written for this stream.
  info.write_JFIF_header = FALSE;
  // Here options is compared whole: only exactly 1 or 2 select optimised or progressive coding.
  if (options == 1) info.optimize_coding = TRUE;
  if (options == 2) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<unsigned char*>(plane) + static_cast<size_t>(info.next_scanline) * width;
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  *buffer = out;
  *size = outSize;
  return true;
}
