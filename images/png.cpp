// PNG reader and writer through libpng over memory. The Name, Left, Top and Mode text
// chunks carry the placement of a difference image.
#include "images/png.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <string>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "images/blend.h"
#include "images/image.h"
#include "images/image_ops_limits.h"
#include "images/image_ops_messages.h"
#include "runtime/convert.h"
#include "runtime/files.h"

namespace {

// Read position over the in-memory file. pos never passes size, because the read callback checks
// each length before copying.
struct PngReadCursor {
  const uint8_t* data;
  size_t size;
  size_t pos;
};

// Growing output of one encode. data is a malloc block; it goes to the caller on success and is
// freed by encodeRows on failure.
struct PngWriteCursor {
  unsigned char* data;
  size_t size;
  size_t capacity;
  bool failed;
};

// Big-endian 32-bit read, the byte order of PNG chunk lengths, image sizes and CRCs.
uint32_t be32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

// Reads past the end of the data are a libpng error, not a read beyond the buffer.
void pngReadFromMemory(png_structp png, png_bytep buffer, png_size_t length) {
  auto* c = static_cast<PngReadCursor*>(png_get_io_ptr(png));
  // size - pos cannot wrap, since pos only moves by lengths that passed this check. png_error does
  // not return.
  if (length > c->size - c->pos) png_error(png, "read past the end of the data");
  memcpy(buffer, c->data + c->pos, length);
  c->pos += length;
}

// The output grows as needed; a failed allocation ends the encode through libpng.
void pngWriteToMemory(png_structp png, png_bytep data, png_size_t length) {
  auto* c = static_cast<PngWriteCursor*>(png_get_io_ptr(png));
  if (length > c->capacity - c->size) {
    // Doubling keeps appends cheap over many writes, and the second term covers one write larger
    // than the doubled block. Capacity 1000, size 900 and length 5000 give 6924.
    size_t capacity = std::max(c->capacity * 2, c->size + length + 1024);
    auto* grown = static_cast<unsigned char*>(realloc(c->data, capacity));
    // A failed realloc leaves the old block in c->data, so encodeRows still frees it after the
    // jump.
    if (!grown) {
      c->failed = true;
      png_error(png, "out of memory");
    }
    c->data = grown;
    c->capacity = capacity;
  }
  memcpy(c->data + c->size, data, length);
  c->size += length;
}

// Output goes to memory, so there is nothing to flush.
void pngFlush(png_structp) {}

// Takes Name, Left, Top and Mode only from tEXt chunks that directly follow IHDR. The walk stops
// at the first chunk of another type, so text placed after it is not read.
void readPngTextChunks(Image* image, const uint8_t* d, size_t size) {
  // This is the 8-byte signature plus the 25-byte IHDR chunk (length, type, 13 data bytes, CRC).
  size_t at = 33;
  while (at + 8 <= size && memcmp(d + at + 4, "tEXt", 4) == 0) {
    uint32_t length = be32(d + at);
    // A length running past the data ends the walk rather than reading beyond it.
    if (length > size - at - 8) break;
    const char* text = reinterpret_cast<const char*>(d + at + 8);
    size_t keyLength = strnlen(text, length);
    // A chunk with no NUL separator inside its length has no value and is skipped.
    if (keyLength < length) {
      // Values are held in 256 bytes; longer ones are cut.
      char value[256];
      // The value is what follows the NUL: length minus key minus 1, cut to 255 characters.
      size_t valueLength = std::min<size_t>(length - keyLength - 1, sizeof value - 1);
      memcpy(value, text + keyLength + 1, valueLength);
      value[valueLength] = 0;
      std::string key(text, keyLength);
      if (key == "Name") {
        // The name is zeroed first so a shorter name leaves no tail of the old one. At most sizeof
        // name - 1 bytes are copied, so the name stays terminated.
        memset(image->name, 0, sizeof image->name);
        memcpy(image->name, value, strnlen(value, sizeof image->name - 1));
      } else if (key == "Left") {
        image->left = static_cast<int32_t>(atoi16(value));
      } else if (key == "Top") {
        image->top = static_cast<int32_t>(atoi16(value));
      } else if (key == "Mode") {
        image->mode = atoi10(value);
      }
    }
    // Each chunk holds 4 length bytes, 4 type bytes, the data and a 4-byte CRC, so a 10-byte chunk
    // moves the walk 22 bytes.
    at += static_cast<size_t>(length) + 12;
  }
}


// The rows of an encode, by pass and row: fills `line` and returns it.
using PngRowSource = const unsigned char* (*)(const void* context, int y, unsigned char* line);

// Row-source context of encodePngImage: the image and an output depth of 8, 24 or 32.
struct ImageRows {
  const Image* image;
  int depth;
};

const unsigned char* imageRow(const void* context, int y, unsigned char* line) {
  auto* r = static_cast<const ImageRows*>(context);
  const uint32_t* p = r->image->pixels + static_cast<size_t>(y) * r->image->width;
  // 32-bit rows are handed over unchanged from the pixels, in the same byte order the 24-bit
  // branch builds by hand.
  if (r->depth == 32) return reinterpret_cast<const unsigned char*>(p);
  for (int x = 0; x < r->image->width; ++x) {
    if (r->depth == 24) {
      // Low byte first. png_set_bgr in encodeRows makes libpng read these three bytes as blue,
      // green, red.
      line[3 * x] = p[x] & 0xFF;
      line[3 * x + 1] = (p[x] >> 8) & 0xFF;
      line[3 * x + 2] = (p[x] >> 16) & 0xFF;
    } else {
      // Grey output is one byte per pixel.
      line[x] = greyOf(p[x]);
    }
  }
  return line;
}

struct PlaneRows {
  const unsigned char* plane;
  int width;
};

// Rows come straight from the plane, so the scratch line goes unused.
const unsigned char* planeRow(const void* context, int y, unsigned char*) {
  auto* r = static_cast<const PlaneRows*>(context);
  return r->plane + static_cast<size_t>(y) * r->width;
}

// Text values of one encode. left, top and mode hold the strings written by itoa16 and itoa10.
struct PngText {
  char name[256], left[12], top[12], mode[12];
};

// Encodes rows pulled from the row source into a malloc buffer. *buffer and *size are set only on
// success, and on every failure path the buffer is freed.
bool encodeRows(int width, int height, int depth, int level, int interlace, const PngText* text,
                PngRowSource rows, const void* context, unsigned char** buffer, size_t* size) {
  PngWriteCursor cursor{nullptr, 0, 0, false};
  // Starts from the raw size plus 1024, so 100 x 100 at 24 bits reserves 31024 bytes. Compressed
  // output usually fits with no growth.
  cursor.capacity = static_cast<size_t>(height) * (depth / 8) * width + 1024;
  cursor.data = static_cast<unsigned char*>(malloc(cursor.capacity));
  if (!cursor.data) {
    imageOpMessage("PNG: ", kImageOutOfMemory);
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) {
    fputs("png_create_write_struct\n", stdout);
    free(cursor.data);
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (!info) {
    fputs("png_create_info_struct\n", stdout);
    png_destroy_write_struct(&png, nullptr);
    free(cursor.data);
    return false;
  }
  // The scratch row is width * 4 bytes, enough for any of the three depths.
  std::vector<unsigned char> line(static_cast<size_t>(width) * 4);
  // Every libpng error jumps back here, including the out-of-memory png_error from the write
  // callback. The cursor block is freed once.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    free(cursor.data);
    return false;
  }
  png_set_write_fn(png, &cursor, pngWriteToMemory, pngFlush);
  // Rows are supplied in blue-green-red order, as imageRow builds them.
  png_set_bgr(png);
  png_set_compression_level(png, level);
  // 8 becomes grey, 24 RGB and anything else RGB with alpha, always at 8 bits per channel.
  int colourType = depth == 8    ? PNG_COLOR_TYPE_GRAY
                   : depth == 24 ? PNG_COLOR_TYPE_RGB
                                 : PNG_COLOR_TYPE_RGB_ALPHA;
  png_set_IHDR(png, info, width, height, 8, colourType,
               interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // All four entries are written whenever text is given, empty values included.
  if (text) {
    png_text entries[4];
    memset(entries, 0, sizeof entries);
    const char* keys[4] = {"Name", "Left", "Top", "Mode"};
    const char* values[4] = {text->name, text->left, text->top, text->mode};
    for (int i = 0; i < 4; ++i) {
      entries[i].compression = PNG_TEXT_COMPRESSION_NONE;
      entries[i].key = const_cast<char*>(keys[i]);
      entries[i].text = const_cast<char*>(values[i]);
      entries[i].text_length = strlen(values[i]);
    }
    png_set_text(png, info, entries, 4);
  }
  png_write_info(png, info);
  // Adam7 asks for every row on each of its 7 passes, so the row source runs passes x height times
  // and must give the same row each time. Without interlace there is 1 pass.
  int passes = png_set_interlace_handling(png);
  for (int pass = 0; pass < passes; ++pass)
    for (int y = 0; y < height; ++y)
      png_write_row(png, const_cast<png_bytep>(rows(context, y, line.data())));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  *buffer = cursor.data;
  *size = cursor.size;
  return true;
}

// Reads the image rows after the header set-up; libpng errors come back through setjmp.
struct PngReader {
  png_structp png = nullptr;
  png_infop info = nullptr;
  png_infop endInfo = nullptr;
  PngReadCursor cursor{};
  // Destroys only what createReader managed to make, so a failure partway through it is also
  // cleaned up.
  ~PngReader() {
    if (png) png_destroy_read_struct(&png, info ? &info : nullptr, endInfo ? &endInfo : nullptr);
  }
};

// Far above any text, profile or palette chunk a real file carries.
constexpr png_alloc_size_t kMaxPngChunkBytes = 8u << 20;
constexpr png_uint_32 kMaxPngCachedChunks = 256;

// libpng allocates a text or palette-suggestion chunk whole, at the length it states,
// before reading it (its chunk limit only warns). The file is all in memory, so a chunk
// that claims more than the rest of it is damaged: refused before libpng sees it.
bool chunksFitData(const uint8_t* d, size_t size) {
  // Starts after the 8-byte signature and stops with success at IEND, or when too few bytes remain
  // for another chunk header.
  size_t at = 8;
  while (at + 8 <= size) {
    uint32_t length = be32(d + at);
    // Refuses a chunk whose data plus its 4-byte CRC does not fit in what remains. With 100 bytes
    // left after the header, a length of 97 fails because only 3 bytes remain for the CRC.
    if (length > size - at - 8 || size - at - 8 - length < 4) return false;
    if (memcmp(d + at + 4, "IEND", 4) == 0) return true;
    at += size_t(length) + 12;
  }
  return true;
}

// Returns 0 with all three libpng structures made and reading from memory. Otherwise it returns 12
// when a chunk overruns the data, or 10 or 11 when a structure cannot be made.
int createReader(PngReader* r, const void* data, size_t size) {
  if (!chunksFitData(static_cast<const uint8_t*>(data), size)) return 12;
  r->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!r->png) return 10;
  r->info = png_create_info_struct(r->png);
  r->endInfo = png_create_info_struct(r->png);
  if (!r->info || !r->endInfo) return 11;
  r->cursor = PngReadCursor{static_cast<const uint8_t*>(data), size, 0};
  png_set_read_fn(r->png, &r->cursor, pngReadFromMemory);
  // Caps what a header may ask for (the decoders' own limit covers the buffer), what
  // compressed text and profiles may inflate to, and how many ancillary chunks are kept.
  png_set_user_limits(r->png, kMaxDecodeSide, kMaxDecodeSide);
  png_set_chunk_malloc_max(r->png, kMaxPngChunkBytes);
  png_set_chunk_cache_max(r->png, kMaxPngCachedChunks);
  return 0;
}

}  // namespace

// Reads size and colour type from the IHDR bytes without libpng. Data that is too short, or has no
// IHDR first, leaves every output as it was, and an unknown colour type leaves *bits unchanged.
void readPngHeader(const void* data, int size, int* width, int* height, int* bits) {
  const uint8_t* d = static_cast<const uint8_t*>(data);
  if (!d || size < 26 || memcmp(d + 12, "IHDR", 4) != 0) return;
  // A side above 2^31 - 1 does not fit an int and comes back as 0.
  uint32_t w = be32(d + 16), h = be32(d + 20);
  *width = static_cast<int>(w > 0x7FFFFFFF ? 0 : w);
  *height = static_cast<int>(h > 0x7FFFFFFF ? 0 : h);
  // Colour types 0 (grey) and 3 (palette) report 8 bits, 2 (RGB) 24, and 4 and 6 (with alpha) 32.
  switch (d[25]) {
    case 0: case 3: *bits = 8; break;
    case 2: *bits = 24; break;
    case 4: case 6: *bits = 32; break;
  }
}

// Checks the header, allocates the image at its stated size and decodes into it. Returns nullptr
// when any step fails.
Image* loadPngImage(const void* data, int size) {
  int width = 0, height = 0, bits = 32;
  readPngHeader(data, size, &width, &height, &bits);
  if (!decodeSizeAllowed(width, height)) return nullptr;
  // A damaged header is refused before its size is allocated.
  const uint8_t* d = static_cast<const uint8_t*>(data);
  // The IHDR data must be 13 bytes long. Its CRC, over the type and data (17 bytes from offset
  // 12), must match the value stored at offset 29.
  if (size < 33 || be32(d + 8) != 13 ||
      crc32(crc32(0, nullptr, 0), d + 12, 17) != be32(d + 29))
    return nullptr;
  // Deflate shrinks at most about 1032 to 1: a file too small to hold its rows even at
  // that ratio is refused before its size is allocated.
  static const int kChannels[7] = {1, 0, 3, 1, 2, 0, 4};
  // Indexed by colour type. Types 1 and 5, and anything above 6, get 0 channels and are refused.
  int channels = d[25] < 7 ? kChannels[d[25]] : 0;
  // Raw bytes per row including the filter byte. 100 pixels of 8-bit RGB give (2400 + 7) / 8 + 1 =
  // 301.
  uint64_t rowBytes = (uint64_t(width) * d[24] * channels + 7) / 8 + 1;
  // 1000 rows of 301 bytes need 301000 raw bytes, so a file under 215 bytes is refused.
  if (channels == 0 || uint64_t(height) * rowBytes > uint64_t(size) * 1100 + 65536) return nullptr;
  Image* image = createImage(width, height, bits);
  if (!image) return nullptr;
  if (decodePngData(image, data, size) != 0) freeImage(&image);
  return image;
}

// Decodes into an image already sized to the file. Every format is expanded to 4 bytes per pixel,
// and bits becomes 32 when the file has alpha or tRNS, else 24.
int decodePngData(Image* image, const void* data, int size) {
  if (!image || !data || size < 8) return 12;
  // Text chunks are parsed from the raw bytes before libpng runs, so placement is set even if
  // decoding then fails.
  readPngTextChunks(image, static_cast<const uint8_t*>(data), static_cast<size_t>(size));
  PngReader r;
  int code = createReader(&r, data, static_cast<size_t>(size));
  if (code) return code;
  png_structp png = r.png;
  png_infop info = r.info;
  // A libpng error jumps here. Returning normally lets PngReader's destructor free the structures.
  if (setjmp(png_jmpbuf(png))) return 12;
  png_read_info(png, info);
  png_uint_32 w, h;
  int depth, colourType, interlace;
  png_get_IHDR(png, info, &w, &h, &depth, &colourType, &interlace, nullptr, nullptr);
  if (w != static_cast<png_uint_32>(image->width) || h != static_cast<png_uint_32>(image->height))
    png_error(png, "size differs from the image");
  // The transforms below all aim at 8-bit blue, green, red, alpha: 16-bit channels are cut, 1-, 2-
  // and 4-bit samples widened, and palette and grey turned into RGB.
  if (depth == 16) png_set_strip_16(png);
  if (depth < 8) {
    if (colourType == PNG_COLOR_TYPE_GRAY) png_set_expand_gray_1_2_4_to_8(png);
    png_set_packing(png);
  }
  if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
    png_set_gray_to_rgb(png);
  if (colourType == PNG_COLOR_TYPE_RGB || colourType == PNG_COLOR_TYPE_PALETTE ||
      colourType == PNG_COLOR_TYPE_RGB_ALPHA)
    png_set_bgr(png);
  bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  if (transparency) png_set_tRNS_to_alpha(png);
  // Files with no alpha channel get an opaque 255 after each pixel.
  if (!(colourType & PNG_COLOR_MASK_ALPHA)) png_set_add_alpha(png, 255, PNG_FILLER_AFTER);
  image->bits = (colourType & PNG_COLOR_MASK_ALPHA) || transparency ? 32 : 24;
  int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  // png_read_row writes a whole row into the pixel memory, so any layout other than width * 4
  // bytes is refused before a row is read.
  if (png_get_rowbytes(png, info) != static_cast<size_t>(image->width) * 4)
    png_error(png, "unexpected row layout");
  // With interlace each pass reads every row into the same place, and libpng fills in more of it
  // on each pass.
  for (int pass = 0; pass < passes; ++pass)
    for (int y = 0; y < image->height; ++y)
      png_read_row(png, reinterpret_cast<png_bytep>(image->pixels +
                                                    static_cast<size_t>(y) * image->width),
                   nullptr);
  // endInfo receives the chunks that follow the image data.
  png_read_end(png, r.endInfo);
  return 0;
}

// Accepts only an exact match: the same size, 8-bit grey and no interlace. Rows then go into the
// plane untransformed, width bytes each.
bool decodeGreyPng(const void* data, size_t size, unsigned char* plane, int width, int height) {
  PngReader r;
  if (createReader(&r, data, size)) return false;
  png_structp png = r.png;
  png_infop info = r.info;
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  png_uint_32 w, h;
  int depth, colourType, interlace;
  png_get_IHDR(png, info, &w, &h, &depth, &colourType, &interlace, nullptr, nullptr);
  if (w != static_cast<png_uint_32>(width) || h != static_cast<png_uint_32>(height) ||
      depth != 8 || colourType != PNG_COLOR_TYPE_GRAY || interlace != PNG_INTERLACE_NONE)
    return false;
  for (int y = 0; y < height; ++y)
    png_read_row(png, plane + static_cast<size_t>(y) * width, nullptr);
  png_read_end(png, r.endInfo);
  return true;
}

bool encodePngImage(Image* image, int depth, int level, int interlace, unsigned char** buffer,
                    size_t* size) {
  ensureAlphaTables();  // the grey weights (once; cheap afterwards)
  if (!image || !image->pixels || !buffer || !size) return false;
  if (depth == 0) depth = image->bits;
  // Grey (8), 24 and 32 bits are written; other requests take the nearest of them.
  depth = depth <= 8 ? 8 : depth > 24 ? 32 : 24;
  PngText text;
  bool withText = image->name[0] != 0 || image->mode != 0;
  if (withText) {
    size_t n = strnlen(image->name, sizeof image->name - 1);
    // A name with a 3-letter extension has it replaced by png in the image itself, so tile.bmp
    // becomes tile.png.
    if (n >= 4 && image->name[n - 4] == '.') memcpy(image->name + n - 3, "png", 3);
    memcpy(text.name, image->name, n);
    text.name[n] = 0;
    // Left and top are written as unsigned, so negative offsets go out as their value modulo 2^32.
    itoa16(static_cast<uint32_t>(image->left), text.left);
    itoa16(static_cast<uint32_t>(image->top), text.top);
    itoa10(image->mode, text.mode);
  }
  ImageRows rows{image, depth};
  return encodeRows(image->width, image->height, depth, level, interlace,
                    withText ? &text : nullptr, imageRow, &rows, buffer, size);
}

// Fixed to 8-bit grey, compression level 9, no interlace and no text.
bool encodeAlphaPng(const unsigned char* plane, int width, int height, unsigned char** buffer,
                    size_t* size) {
  PlaneRows rows{plane, width};
  return encodeRows(width, height, 8, 9, 0, nullptr, planeRow, &rows, buffer, size);
}

// Returns writeImageFile's result, or 0 when there is nothing to write or encoding fails. The
// buffer is freed in both cases.
int savePngImage(const char* path, Image* image, int depth, int level, int interlace) {
  if (!image || !image->pixels) {
    imageOpMessagePath("PNG: ", kImageEmptyFormat, path ? path : "");
    return 0;
  }
  unsigned char* buffer = nullptr;
  size_t size = 0;
  if (!encodePngImage(image, depth, level, interlace, &buffer, &size)) return 0;
  const int written = writeImageFile(path, buffer, size);
  free(buffer);
  return written;
}
