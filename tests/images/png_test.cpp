// PNG: files written by libpng in every colour type load to the right pixels and
// metadata; files we write read back in libpng; broken files fail cleanly.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "images/image.h"
#include "images/images.h"
#include "image_test_helpers.h"

namespace {

// Growing byte buffer that libpng encodes into; its address is registered as the I/O pointer so
// the write callback can reach it.
struct PngBytes {
  std::vector<unsigned char> data;
};
// libpng write callback: appends each block of n encoded bytes to the buffer registered with
// png_set_write_fn, so the finished file ends up whole in memory.
void writeBytes(png_structp png, png_bytep d, png_size_t n) {
  auto* b = static_cast<PngBytes*>(png_get_io_ptr(png));
  b->data.insert(b->data.end(), d, d + n);
}
// Output goes to a vector, so a flush has nothing to do, but libpng still needs a function for it.
void flushBytes(png_structp) {}

// One fixture file. Every field after depth defaults to empty or off, so a brace spec such as {3,
// 2, PNG_COLOR_TYPE_RGB, 8} gives a plain file. A negative greyKey means no grey tRNS key.
struct PngSpec {
  int width, height, colourType, depth;
  bool interlace = false;
  std::vector<png_color> palette;
  std::vector<unsigned char> trans;  // palette alphas
  int greyKey = -1;                  // tRNS grey value
  std::vector<std::pair<std::string, std::string>> text;
  bool gammaFirst = false;           // a gAMA chunk before the text
};

// Writes a PNG whose raw rows are given (already packed for the depth).
std::vector<unsigned char> writePng(const PngSpec& s, const std::vector<std::vector<unsigned char>>& rows) {
  PngBytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by longjmp back to this point. The fixture is then marked failed, the
  // structs are released and an empty vector is returned.
  if (setjmp(png_jmpbuf(png))) {
    ADD_FAILURE() << "libpng failed writing the fixture";
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, writeBytes, flushBytes);
  png_set_IHDR(png, info, s.width, s.height, s.depth, s.colourType,
               s.interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!s.palette.empty()) png_set_PLTE(png, info, s.palette.data(), static_cast<int>(s.palette.size()));
  // The trans array holds alphas for the first palette entries only. Under the PNG rules, entries
  // past its end stay opaque.
  if (!s.trans.empty())
    png_set_tRNS(png, info, s.trans.data(), static_cast<int>(s.trans.size()), nullptr);
  if (s.greyKey >= 0) {
    png_color_16 key{};
    key.gray = static_cast<png_uint_16>(s.greyKey);
    png_set_tRNS(png, info, nullptr, 0, &key);
  }
  // When set, a gAMA chunk is written, and libpng places it ahead of the text chunks. The text
  // test uses this to move its text away from the header.
  if (s.gammaFirst) png_set_gAMA(png, info, 0.45455);
  // Each png_text points straight into the spec's strings, so s must outlive png_write_info. The
  // const_cast is needed only because the libpng fields are non-const.
  std::vector<png_text> text(s.text.size());
  for (size_t i = 0; i < s.text.size(); ++i) {
    text[i] = png_text{};
    text[i].compression = PNG_TEXT_COMPRESSION_NONE;
    text[i].key = const_cast<char*>(s.text[i].first.c_str());
    text[i].text = const_cast<char*>(s.text[i].second.c_str());
  }
  if (!text.empty()) png_set_text(png, info, text.data(), static_cast<int>(text.size()));
  png_write_info(png, info);
  std::vector<png_bytep> pointers;
  // Row pointers go in top-down order. With Adam7 set, png_write_image builds the interlace passes
  // itself from these full rows.
  for (auto& r : rows) pointers.push_back(const_cast<png_bytep>(r.data()));
  png_write_image(png, pointers.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out.data;
}

// Loads a PNG from a byte vector on construction and passes the result to freeImage when it leaves
// scope, so an early ASSERT return does not leak it.
struct Loaded {
  Image* image;
  explicit Loaded(const std::vector<unsigned char>& d)
      : image(loadPngImage(d.data(), static_cast<int>(d.size()))) {}
  ~Loaded() { freeImage(&image); }
};

// Each case writes a 3 x 2 file and checks the ARGB words and the bit count. Worked values: rgba
// bytes 0,255,0,128 give 0x8000FF00, with alpha moved to the top byte. rgb16 keeps the high byte
// of each sample, so 0x12,0x34 in green gives 0x12. In grey1 the row 0xA0 is bits 1,0,1, so white,
// black, white. In palette+tRNS the alpha 77 is 0x4D for index 0, while index 1 has no entry and
// stays 0xFF. Files with alpha or a key report 32 bits; the rest report 24.
TEST(PngTest, ColourTypesLoadToTheirPixels) {
  initImageTables();
  // 3 x 2 pictures in each colour type, with the ARGB words they stand for.
  struct Case {
    const char* name;
    PngSpec spec;
    std::vector<std::vector<unsigned char>> rows;
    std::vector<uint32_t> expected;
    int bits;
  } cases[] = {
      {"rgb", {3, 2, PNG_COLOR_TYPE_RGB, 8},
       {{255, 0, 0, 0, 255, 0, 0, 0, 255}, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
       {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF010203, 0xFF040506, 0xFF070809}, 24},
      {"rgba", {3, 2, PNG_COLOR_TYPE_RGB_ALPHA, 8},
       {{255, 0, 0, 0, 0, 255, 0, 128, 0, 0, 255, 255}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
       {0x00FF0000, 0x8000FF00, 0xFF0000FF, 0x04010203, 0x08050607, 0x0C090A0B}, 32},
      {"grey", {3, 2, PNG_COLOR_TYPE_GRAY, 8}, {{0, 128, 255}, {1, 2, 3}},
       {0xFF000000, 0xFF808080, 0xFFFFFFFF, 0xFF010101, 0xFF020202, 0xFF030303}, 24},
      {"grey+alpha", {3, 2, PNG_COLOR_TYPE_GRAY_ALPHA, 8}, {{0, 0, 128, 7, 255, 255}, {1, 1, 2, 2, 3, 3}},
       {0x00000000, 0x07808080, 0xFFFFFFFF, 0x01010101, 0x02020202, 0x03030303}, 32},
      {"grey+tRNS", {3, 2, PNG_COLOR_TYPE_GRAY, 8, false, {}, {}, 128}, {{0, 128, 255}, {128, 2, 3}},
       {0xFF000000, 0x00808080, 0xFFFFFFFF, 0x00808080, 0xFF020202, 0xFF030303}, 32},
      {"palette", {3, 2, PNG_COLOR_TYPE_PALETTE, 8, false, {{10, 20, 30}, {40, 50, 60}}},
       {{0, 1, 0}, {1, 1, 0}},
       {0xFF0A141E, 0xFF28323C, 0xFF0A141E, 0xFF28323C, 0xFF28323C, 0xFF0A141E}, 24},
      {"palette+tRNS", {3, 2, PNG_COLOR_TYPE_PALETTE, 8, false, {{10, 20, 30}, {40, 50, 60}}, {77}},
       {{0, 1, 0}, {1, 1, 0}},
       {0x4D0A141E, 0xFF28323C, 0x4D0A141E, 0xFF28323C, 0xFF28323C, 0x4D0A141E}, 32},
      {"rgb16", {3, 2, PNG_COLOR_TYPE_RGB, 16},
       {{255, 1, 0, 0, 0, 0, 0, 0, 0x12, 0x34, 0, 0, 0, 0, 0, 0, 0, 0},
        {1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8, 0, 9, 0}},
       {0xFFFF0000, 0xFF001200, 0xFF000000, 0xFF010203, 0xFF040506, 0xFF070809}, 24},
      {"grey1", {3, 2, PNG_COLOR_TYPE_GRAY, 1}, {{0xA0}, {0x60}},
       {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF}, 24},
      {"interlaced", {3, 2, PNG_COLOR_TYPE_RGB, 8, true},
       {{255, 0, 0, 0, 255, 0, 0, 0, 255}, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
       {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF010203, 0xFF040506, 0xFF070809}, 24},
  };
  for (const Case& c : cases) {
    std::vector<unsigned char> file = writePng(c.spec, c.rows);
    int w = 0, h = 0, bits = 0;
    // The header reader must agree with the full decoder on the size before any pixels are
    // compared.
    readPngHeader(file.data(), static_cast<int>(file.size()), &w, &h, &bits);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    Loaded loaded(file);
    // ASSERT leaves the loop at the first case that fails to load, because the checks after it
    // would dereference null.
    ASSERT_NE(loaded.image, nullptr) << c.name;
    EXPECT_EQ(pixelsOf(loaded.image), c.expected) << c.name;
    EXPECT_EQ(loaded.image->bits, c.bits) << c.name;
  }
}

TEST(PngTest, TextChunksCarryThePlacement) {
  initImageTables();
  PngSpec spec{1, 1, PNG_COLOR_TYPE_GRAY, 8};
  // Left and Top are hex text. FFFFFFF6, read as a 32-bit two's complement value, is -10, and 1A
  // is 26.
  spec.text = {{"Name", "bg01.png"}, {"Left", "FFFFFFF6"}, {"Top", "1A"}, {"Mode", "4"}};
  Loaded with(writePng(spec, {{9}}));
  ASSERT_NE(with.image, nullptr);
  EXPECT_STREQ(with.image->name, "bg01.png");
  EXPECT_EQ(with.image->left, -10);
  EXPECT_EQ(with.image->top, 26);
  EXPECT_EQ(with.image->mode, 4);
  // Text after another chunk is not read; a value of 300 bytes is cut to 255.
  spec.gammaFirst = true;
  Loaded after(writePng(spec, {{9}}));
  EXPECT_STREQ(after.image->name, "");
  EXPECT_EQ(after.image->mode, 0);
  spec.gammaFirst = false;
  // A 300-byte name must come back cut to its first 255 bytes.
  spec.text = {{"Name", std::string(300, 'n')}};
  Loaded longName(writePng(spec, {{9}}));
  EXPECT_EQ(std::string(longName.image->name), std::string(255, 'n'));
}

// Decodes with libpng's simplified reader into BGRA words.
std::vector<uint32_t> libpngDecode(const unsigned char* data, size_t size, int* w, int* h) {
  // libpng simplified read: begin parses the header, then finish decodes into a buffer of width
  // times height words. A zero stride means the rows are packed. On failure it returns an empty
  // vector and leaves w and h untouched, so the callers' size asserts catch it.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data, size)) return {};
  // PNG_FORMAT_BGRA stores the bytes B, G, R, A. Read as a little-endian uint32, each word becomes
  // 0xAARRGGBB, the layout the colour-type test expects.
  image.format = PNG_FORMAT_BGRA;
  std::vector<uint32_t> out(image.width * image.height);
  if (!png_image_finish_read(&image, nullptr, out.data(), 0, nullptr)) return {};
  *w = static_cast<int>(image.width);
  *h = static_cast<int>(image.height);
  return out;
}

TEST(PngTest, WhatWeWriteReadsBackInLibpng) {
  initImageTables();
  // A fixed seed makes failures repeat. Alpha is random too, so the 32-bit round trip also checks
  // alpha.
  std::mt19937 rng(5);
  Image* image = createImage(7, 5, 32);
  for (int i = 0; i < image->pixelCount; ++i) image->pixels[i] = rng();
  // The name is given a .bmp ending. The file written must carry it back as .png, and at the end
  // the source record's own name is expected to have been rewritten the same way.
  strcpy(image->name, "ev/cg01.bmp");
  image->left = -3;
  image->top = 40;
  image->mode = 2;
  for (int depth : {32, 24, 8})
    for (int interlace : {0, 1}) {
      unsigned char* buffer = nullptr;
      size_t size = 0;
      ASSERT_TRUE(encodePngImage(image, depth, 6, interlace, &buffer, &size));
      int w = 0, h = 0;
      std::vector<uint32_t> decoded = libpngDecode(buffer, size, &w, &h);
      ASSERT_EQ(w, 7);
      ASSERT_EQ(h, 5);
      for (int i = 0; i < image->pixelCount; ++i) {
        uint32_t p = image->pixels[i];
        uint32_t expected = p;
        // At 24 bits the alpha is not stored, so libpng reports every pixel opaque.
        if (depth == 24) expected = p | 0xFF000000u;
        // At 8 bits the file is expected to be grey. The weights are 0.586611 for G, 0.298912 for
        // R and 0.114477 for B, rounded by adding 0.5, and the grey byte is copied into all three
        // channels. Example: pure red 0x00FF0000 gives 255 * 0.298912 + 0.5 = 76.7, which
        // truncates to 76 = 0x4C, so the expected word is 0xFF4C4C4C.
        if (depth == 8) {
          uint32_t g = static_cast<uint32_t>(((p >> 8) & 0xFF) * 0.586611 + ((p >> 16) & 0xFF) * 0.298912 +
                                             (p & 0xFF) * 0.114477 + 0.5);
          expected = 0xFF000000u | g * 0x010101u;
        }
        EXPECT_EQ(decoded[i], expected) << "depth " << depth << " pixel " << i;
      }
      // Our own loader must read the placement text back from every depth and interlace
      // combination.
      Image* back = loadPngImage(buffer, static_cast<int>(size));
      ASSERT_NE(back, nullptr);
      EXPECT_STREQ(back->name, "ev/cg01.png");
      EXPECT_EQ(back->left, -3);
      EXPECT_EQ(back->top, 40);
      EXPECT_EQ(back->mode, 2);
      freeImage(&back);
      free(buffer);
    }
  EXPECT_STREQ(image->name, "ev/cg01.png");
  freeImage(&image);
}

TEST(PngTest, BrokenFilesFailCleanly) {
  initImageTables();
  PngSpec spec{16, 16, PNG_COLOR_TYPE_RGB_ALPHA, 8};
  // 16 pixels of 4 bytes make 64 bytes per row; all rows hold the same byte.
  std::vector<std::vector<unsigned char>> rows(16, std::vector<unsigned char>(64, 0x5A));
  std::vector<unsigned char> file = writePng(spec, rows);
  // The cut points: 8 keeps only the signature, 20 stops inside the IHDR data, and 33 ends right
  // after IHDR (8 + 25 bytes), before any image data. size - 13 drops the 12-byte IEND plus one
  // byte before it. Every cut must load to null.
  for (size_t cut : {size_t(8), size_t(20), size_t(33), file.size() / 2, file.size() - 13}) {
    std::vector<unsigned char> part(file.begin(), file.begin() + cut);
    Loaded loaded(part);
    EXPECT_EQ(loaded.image, nullptr) << "cut at " << cut;
  }
  // A huge size in the header of a tiny file is refused before any allocation.
  std::vector<unsigned char> huge = file;
  // Bytes 16 and 20 are the top bytes of the IHDR width and height, so both become at least
  // 0x7F000000. The IHDR CRC covers the type and the 13 data bytes (offsets 12 to 28) and sits
  // big-endian at 29 to 32. It is recomputed so that only the size is wrong.
  huge[16] = 0x7F;
  huge[20] = 0x7F;
  uint32_t sum = static_cast<uint32_t>(crc32(0, huge.data() + 12, 17));
  for (int i = 0; i < 4; ++i) huge[29 + i] = static_cast<unsigned char>(sum >> (24 - 8 * i));
  Loaded big(huge);
  EXPECT_EQ(big.image, nullptr);
  // 41 bytes: a text chunk stating 2 GB right after the header. libpng is held to its
  // chunk limit instead of allocating what the length says (the sanitizer run caps single
  // allocations far below it).
  std::vector<unsigned char> text(file.begin(), file.begin() + 33);
  // A chunk length of 0x7FFFFFF0 and a tEXt type, with no data after them.
  text.insert(text.end(), {0x7F, 0xFF, 0xFF, 0xF0, 't', 'E', 'X', 't'});
  Loaded bomb(text);
  EXPECT_EQ(bomb.image, nullptr);
  Image* record = createImage(16, 16, 32);
  // Decoding the same 41 bytes into an existing 16 x 16 record must return 12, the same code the
  // size-mismatch case below expects.
  EXPECT_EQ(decodePngData(record, text.data(), static_cast<int>(text.size())), 12);
  freeImage(&record);
  // A damaged checksum, and a file whose size differs from the record.
  std::vector<unsigned char> bad = file;
  // Flips the first byte of the IHDR CRC and leaves the data as it is.
  bad[29] ^= 0xFF;
  Loaded crc(bad);
  EXPECT_EQ(crc.image, nullptr);
  // A 3 x 3 record given the 16 x 16 file.
  Image* other = createImage(3, 3, 32);
  EXPECT_EQ(decodePngData(other, file.data(), static_cast<int>(file.size())), 12);
  freeImage(&other);
  // Saving to a path in a missing folder must return 0 and print "PNG: " followed by
  // kImageEmptyFormat filled with the path. The lambda builds that expected text with the same
  // format.
  testing::internal::CaptureStdout();
  EXPECT_EQ(savePngImage("/nonexistent-folder/x.png", nullptr, 0, 0, 0), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "PNG: " + [] {
              char b[128];
              snprintf(b, sizeof b, kImageEmptyFormat, "/nonexistent-folder/x.png");
              return std::string(b);
            }());
}

}  // namespace
