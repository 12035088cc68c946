// BMP: hand-built and ImageMagick-made files load to the right pixels; what we write reads
// back in ImageMagick; broken files fail cleanly.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "images/image.h"
#include "images/images.h"
#include "image_test_helpers.h"

namespace {

// Low byte first, the order BMP fields are stored in.
void put16(std::vector<unsigned char>& v, uint32_t x) {
  v.push_back(x & 0xFF);
  v.push_back((x >> 8) & 0xFF);
}
void put32(std::vector<unsigned char>& v, uint32_t x) {
  put16(v, x & 0xFFFF);
  put16(v, x >> 16);
}

// A BMP with an information header (or the 12-byte core header), the palette as given
// (4 or 3 bytes per entry) and rows given top first, stored bottom up unless topDown.
std::vector<unsigned char> makeBmp(int w, int h, int bits, const std::vector<unsigned char>& palette,
                                   const std::vector<std::vector<unsigned char>>& rows,
                                   bool core = false, bool topDown = false, uint32_t compression = 0) {
  // Rows are padded to whole 32-bit words, e.g. 3 pixels of 24 bits take 12 bytes, and 10 pixels
  // of 1 bit take 4.
  size_t stride = ((bits * w + 31) / 32) * 4;
  uint32_t headerSize = core ? 12 : 40;
  // Pixel data starts after the 14-byte file header, the information header and the palette.
  uint32_t offset = 14 + headerSize + static_cast<uint32_t>(palette.size());
  std::vector<unsigned char> f = {'B', 'M'};
  put32(f, offset + static_cast<uint32_t>(stride * h));
  put32(f, 0);
  put32(f, offset);
  put32(f, headerSize);
  // The core header stores width and height in 16 bits and has no compression field.
  if (core) {
    put16(f, w);
    put16(f, h);
    put16(f, 1);
    put16(f, bits);
  } else {
    put32(f, w);
    // A negative height marks rows stored top first.
    put32(f, topDown ? static_cast<uint32_t>(-h) : static_cast<uint32_t>(h));
    put16(f, 1);
    put16(f, bits);
    put32(f, compression);
    put32(f, static_cast<uint32_t>(stride * h));
    // The remaining four fields, resolution and colour counts, are left zero.
    for (int i = 0; i < 4; ++i) put32(f, 0);
  }
  f.insert(f.end(), palette.begin(), palette.end());
  for (int i = 0; i < h; ++i) {
    // Bottom-up files write the last given row first.
    std::vector<unsigned char> row = rows[topDown ? i : h - 1 - i];
    row.resize(stride, 0);
    f.insert(f.end(), row.begin(), row.end());
  }
  return f;
}

TEST(BmpTest, DepthsAndHeadersLoadToTheirPixels) {
  initImageTables();
  const std::vector<unsigned char> palette4 = {10, 20, 30, 0, 40, 50, 60, 0};
  std::vector<unsigned char> fullPalette4;  // 16 entries for 4 bits
  for (int i = 0; i < 16; ++i) fullPalette4.insert(fullPalette4.end(), {static_cast<unsigned char>(i), 0, 0, 0});
  struct Case {
    const char* name;
    std::vector<unsigned char> file;
    int bits;
    std::vector<uint32_t> expected;
  } cases[] = {
      {"24", makeBmp(3, 2, 24, {}, {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {10, 11, 12, 13, 14, 15, 16, 17, 18}}), 24,
       {0xFF030201, 0xFF060504, 0xFF090807, 0xFF0C0B0A, 0xFF0F0E0D, 0xFF121110}},
      {"32", makeBmp(2, 1, 32, {}, {{1, 2, 3, 4, 5, 6, 7, 8}}), 32, {0x04030201, 0x08070605}},
      {"8", makeBmp(3, 1, 8, palette4, {{1, 0, 1}}), 24, {0xFF3C3228, 0xFF1E140A, 0xFF3C3228}},
      {"4", makeBmp(3, 1, 4, fullPalette4, {{0x12, 0xF0}}), 24, {0xFF000001, 0xFF000002, 0xFF00000F}},
      {"core 24", makeBmp(2, 1, 24, {}, {{1, 2, 3, 4, 5, 6}}, true), 24, {0xFF030201, 0xFF060504}},
      {"core 8", makeBmp(2, 1, 8, {10, 20, 30, 40, 50, 60}, {{1, 0}}, true), 24, {0xFF3C3228, 0xFF1E140A}},
      // Rows stored top down (negative height) load upside down.
      {"top down", makeBmp(1, 2, 24, {}, {{1, 1, 1}, {2, 2, 2}}, false, true), 24, {0xFF020202, 0xFF010101}},
  };
  // Bytes come in blue, green, red order, so 1, 2, 3 load as 0xFF030201; the 32-bit case keeps its
  // fourth byte as alpha, and indexed depths load as 24 bits.
  for (const Case& c : cases) {
    Image* image = loadBmpImage(c.file.data(), static_cast<int>(c.file.size()));
    ASSERT_NE(image, nullptr) << c.name;
    EXPECT_EQ(image->bits, c.bits) << c.name;
    EXPECT_EQ(pixelsOf(image), c.expected) << c.name;
    freeImage(&image);
  }
  // 10 x 10 at 1 bit: 10 pixels from 2 bytes of each 4-byte row, most significant first.
  std::vector<std::vector<unsigned char>> rows(10, std::vector<unsigned char>{0xA5, 0x40});
  std::vector<unsigned char> one = makeBmp(10, 10, 1, {0, 0, 0, 0, 255, 255, 255, 0}, rows);
  Image* image = loadBmpImage(one.data(), static_cast<int>(one.size()));
  ASSERT_NE(image, nullptr);
  // 0xA5 then the top two bits of 0x40, read from the most significant bit.
  const int bitsOfRow[10] = {1, 0, 1, 0, 0, 1, 0, 1, 0, 1};
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x)
      ASSERT_EQ(image->pixels[y * 10 + x], bitsOfRow[x] ? 0xFFFFFFFFu : 0xFF000000u) << x;
  freeImage(&image);
}

// The process id keeps concurrent runs from sharing files.
std::string tempPath(const char* name) {
  return testing::TempDir() + "bmp_test_" + std::to_string(getpid()) + "_" + name;
}

// A file that cannot be opened reads as an empty vector.
std::vector<unsigned char> readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

// Runs ImageMagick and returns what it prints on its standard output.
std::vector<unsigned char> runConvert(const std::string& arguments) {
  std::vector<unsigned char> out;
  // Error output is discarded; only standard output is collected through the pipe.
  FILE* p = popen(("convert " + arguments + " 2>/dev/null").c_str(), "r");
  if (!p) return out;
  unsigned char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.insert(out.end(), buffer, buffer + n);
  pclose(p);
  return out;
}

TEST(BmpTest, ImageMagickAgreesWithUs) {
  initImageTables();
  const int w = 5, h = 3;
  std::vector<unsigned char> rgb;
  // The bytes step by 17 and wrap past 255.
  for (int i = 0; i < w * h * 3; ++i) rgb.push_back(static_cast<unsigned char>(i * 17));
  std::string raw = tempPath("in.rgb"), made = tempPath("made.bmp"), ours = tempPath("ours.bmp");
  std::ofstream(raw, std::ios::binary).write(reinterpret_cast<const char*>(rgb.data()), rgb.size());
  runConvert("-size 5x3 -depth 8 rgb:" + raw + " BMP3:" + made);
  std::vector<unsigned char> file = readAll(made);
  // Without ImageMagick no file is made and the test stops here.
  ASSERT_FALSE(file.empty()) << "ImageMagick made no file";
  Image* image = loadBmpImage(file.data(), static_cast<int>(file.size()));
  ASSERT_NE(image, nullptr);
  for (int i = 0; i < w * h; ++i)
    EXPECT_EQ(image->pixels[i], 0xFF000000u | rgb[3 * i] << 16 | rgb[3 * i + 1] << 8 | rgb[3 * i + 2]);
  // What we write at 32, 24 and 8 bits, read by ImageMagick as RGBA bytes.
  for (int i = 0; i < w * h; ++i) image->pixels[i] = (image->pixels[i] & 0xFFFFFF) | (i * 16u) << 24;
  image->bits = 32;
  for (int depth : {32, 24, 8}) {
    ASSERT_EQ(saveBmpImage(ours.c_str(), image, depth, 0, 0), 1);
    std::vector<unsigned char> back = runConvert(ours + " -depth 8 rgba:-");
    ASSERT_EQ(back.size(), static_cast<size_t>(w * h * 4)) << depth;
    for (int i = 0; i < w * h; ++i) {
      uint32_t p = image->pixels[i];
      uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      // An 8-bit save holds grey, a weighted sum of the three channels rounded to nearest and read
      // back into all three.
      if (depth == 8) r = g = b = static_cast<uint32_t>(g * 0.586611 + r * 0.298912 + b * 0.114477 + 0.5);
      EXPECT_EQ(back[4 * i], r) << depth;
      EXPECT_EQ(back[4 * i + 1], g) << depth;
      EXPECT_EQ(back[4 * i + 2], b) << depth;
    }
    Image* again = loadBmpImage(readAll(ours).data(), static_cast<int>(readAll(ours).size()));
    ASSERT_NE(again, nullptr);
    // Only the 32-bit file loads back as 32 bits; 24-bit and indexed files load as 24.
    EXPECT_EQ(again->bits, depth == 32 ? 32 : 24);
    // At 32 bits the alphas survive the round trip too.
    if (depth == 32) { EXPECT_EQ(pixelsOf(again), pixelsOf(image)); }
    freeImage(&again);
  }
  freeImage(&image);
  unlink(raw.c_str());
  unlink(made.c_str());
  unlink(ours.c_str());
}

TEST(BmpTest, BrokenFilesFailCleanly) {
  initImageTables();
  std::vector<unsigned char> good = makeBmp(4, 4, 24, {}, std::vector<std::vector<unsigned char>>(4, std::vector<unsigned char>(12, 7)));
  int w = -1, h = -1, bits = -1;
  // Compression 1 on an 8-bit file is refused.
  std::vector<unsigned char> rle = makeBmp(4, 4, 8, {}, std::vector<std::vector<unsigned char>>(4, std::vector<unsigned char>(4, 0)), false, false, 1);
  // A refused header leaves the outputs as they were, so w stays -1.
  readBmpHeader(rle.data(), static_cast<int>(rle.size()), &w, &h, &bits);
  EXPECT_EQ(w, -1);
  EXPECT_EQ(loadBmpImage(rle.data(), static_cast<int>(rle.size())), nullptr);
  Image* image = createImage(4, 4, 24);
  // The compressed file and the bad signature give the distinct codes 31 and 30.
  EXPECT_EQ(decodeBmpData(image, rle.data(), static_cast<int>(rle.size())), 31);
  std::vector<unsigned char> notBmp = good;
  notBmp[0] = 'X';
  EXPECT_EQ(decodeBmpData(image, notBmp.data(), static_cast<int>(notBmp.size())), 30);
  freeImage(&image);
  // The cuts fall inside the file header, inside the information header, and one byte short of the
  // pixel data.
  for (size_t cut : {size_t(10), size_t(30), good.size() - 1}) {
    EXPECT_EQ(loadBmpImage(good.data(), static_cast<int>(cut)), nullptr) << cut;
  }
  // Huge or negative sizes in the header are refused without allocating.
  for (uint32_t width : {0x7FFFFFFFu, 0x80000000u, 30000u}) {
    std::vector<unsigned char> bad = good;
    // Width and height are both set, at offsets 18 and 22; 30000 squared asks for 900 million
    // pixels.
    for (int i = 0; i < 4; ++i) bad[18 + i] = static_cast<unsigned char>(width >> (8 * i));
    for (int i = 0; i < 4; ++i) bad[22 + i] = static_cast<unsigned char>(width >> (8 * i));
    EXPECT_EQ(loadBmpImage(bad.data(), static_cast<int>(bad.size())), nullptr) << width;
  }
  // Depths without a pixel layout: 0 bits needs no rows at all, so 30 bytes could ask for
  // 64 M pixels; both are refused rather than loaded as a blank picture.
  for (int bits : {0, 7}) {
    // Empty rows leave each row as its stride of padding.
    std::vector<unsigned char> odd = makeBmp(4, 4, bits, {}, std::vector<std::vector<unsigned char>>(4));
    EXPECT_EQ(loadBmpImage(odd.data(), static_cast<int>(odd.size())), nullptr) << bits;
  }
  // A pixel-data offset past the end.
  std::vector<unsigned char> far = good;
  // Bytes 10 and 11 make the pixel-data offset 65535, past the file's end.
  far[10] = 0xFF;
  far[11] = 0xFF;
  EXPECT_EQ(loadBmpImage(far.data(), static_cast<int>(far.size())), nullptr);
  testing::internal::CaptureStdout();
  // The null image is reported once, as "BMP: " and the path in kImageEmptyFormat; the unwritable
  // path below adds no message of its own.
  EXPECT_EQ(saveBmpImage("/nonexistent-folder/x.bmp", nullptr, 24, 0, 0), 0);
  Image* one = createImage(1, 1, 24);
  EXPECT_EQ(saveBmpImage("/nonexistent-folder/x.bmp", one, 24, 0, 0), 0);  // left to the caller's report
  char expected[256];
  snprintf(expected, sizeof expected, kImageEmptyFormat, "/nonexistent-folder/x.bmp");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string("BMP: ") + expected);
  freeImage(&one);
}

}  // namespace
