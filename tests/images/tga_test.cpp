// TGA: the writer's layout, round trips, run-length packets and hostile files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "images/file_bytes.h"
#include "images/image.h"
#include "images/tga.h"
#include "images/tga_library.h"

namespace {

// Writes the image through saveTgaImage to one fixed temporary path, requires a return of 1, and
// hands back the file's bytes after deleting it. Because every call shares the path, calls must
// not overlap.
std::vector<uint8_t> save(Image* image, int depth, int rle) {
  std::string path = testing::TempDir() + "tga_test.tga";
  EXPECT_EQ(saveTgaImage(path.c_str(), image, depth, rle), 1);
  std::vector<uint8_t> data = readFile(path);
  std::remove(path.c_str());
  return data;
}

// Builds the 18-byte TGA header the tests edit. Byte 1 is the colour-map type, byte 2 the image
// type, bytes 12-13 and 14-15 the little-endian width and height, and byte 16 the depth. All other
// bytes stay zero, so there is no id field, no map description and no origin bits. For example,
// width 65535 gives bytes 0xFF, 0xFF.
std::vector<uint8_t> header(int type, int width, int height, int depth, int cmapType = 0) {
  std::vector<uint8_t> h(18, 0);
  h[1] = uint8_t(cmapType);
  h[2] = uint8_t(type);
  h[12] = uint8_t(width);
  h[13] = uint8_t(width >> 8);
  h[14] = uint8_t(height);
  h[15] = uint8_t(height >> 8);
  h[16] = uint8_t(depth);
  return h;
}

// Makes a 32-bit test picture. About two pixels in three take the fixed word 0x80112233, which
// gives the run-length writer runs to pack. The rest are whole random words, alpha included. The
// seed makes each picture repeatable.
Image* picture(int w, int h, unsigned seed) {
  Image* image = createImage(w, h, 32);
  std::mt19937 rng(seed);
  for (int i = 0; i < image->pixelCount; ++i) image->pixels[i] = (rng() % 3) ? 0x80112233u : rng();
  return image;
}
}  // namespace

// Covers all four writer modes: 24 and 32 bits, each raw and run-length.
TEST(Tga, SaveLayoutAndRoundTrip) {
  for (int depth : {24, 32})
    for (int rle : {0, 1}) {
      Image* image = picture(7, 5, unsigned(depth + rle));
      std::vector<uint8_t> data = save(image, depth, rle);
      ASSERT_GE(data.size(), 18u);
      // Byte 2 is the image type: 10 for run-length, 2 for raw. Byte 17 holds the alpha bit count:
      // 8 for 32-bit and 0 for 24-bit.
      EXPECT_EQ(data[2], rle ? 10 : 2);
      EXPECT_EQ(data[16], depth);
      EXPECT_EQ(data[17], depth == 32 ? 8 : 0);
      if (!rle) {
        // A raw file is the header plus exact pixel bytes: 18 + 35*3 = 123 for 24 bits, and 18 +
        // 35*4 = 158 for 32 bits.
        ASSERT_EQ(data.size(), 18u + 7 * 5 * depth / 8);
        // Bottom row first, bytes blue, green, red (, alpha).
        uint32_t p = image->pixels[4 * 7];
        // Index 28 is the first pixel of the fifth and last memory row, so it must be the file's
        // first pixel. Its low byte comes first.
        EXPECT_EQ(data[18], uint8_t(p));
        EXPECT_EQ(data[19], uint8_t(p >> 8));
        EXPECT_EQ(data[20], uint8_t(p >> 16));
      }
      Image* back = loadImage(data.data(), int(data.size()));
      ASSERT_NE(back, nullptr);
      EXPECT_EQ(back->bits, depth);
      for (int i = 0; i < image->pixelCount; ++i) {
        // Saving at 24 bits drops alpha, and loading fills it with 0xFF, so only the 32-bit save
        // must return the exact words.
        uint32_t want = depth == 32 ? image->pixels[i] : (image->pixels[i] | 0xFF000000u);
        ASSERT_EQ(back->pixels[i], want);
      }
      freeImage(&back);
      freeImage(&image);
    }
}

TEST(Tga, RunLengthPackets) {
  // 129 equal pixels: a repeat of 128, then a raw packet of one.
  std::vector<uint8_t> row(129 * 3, 5);
  std::string path = testing::TempDir() + "tga_rle_row.bin";
  TgaHandle* h = openTgaHandle(path.c_str(), "wb");
  ASSERT_NE(h, nullptr);
  // Packs 129 pixels of 3 bytes each, all bytes 5, as one row.
  writeTgaRleRow(h, row.data(), 3, 129);
  closeTgaHandle(h);
  std::vector<uint8_t> bytes = readFile(path);
  std::remove(path.c_str());
  // 255 is a repeat packet (high bit set) whose low seven bits plus one give 128 pixels, followed
  // by its single pixel. 0 is a raw packet of one pixel.
  const std::vector<uint8_t> want = {255, 5, 5, 5, 0, 5, 5, 5};
  EXPECT_EQ(bytes, want);
}

TEST(Tga, FrontRecognition) {
  std::vector<uint8_t> zeros(17, 0);
  // Fewer than the 18 header bytes yields no image.
  EXPECT_EQ(loadImage(zeros.data(), 17), nullptr);
  // Types 4 and 12 are refused, as is colour-map type 2 with type 2. Only plain type 2 with no map
  // is accepted.
  for (auto [type, cmap, ok] : {std::tuple{4, 0, false}, {12, 0, false}, {2, 2, false}, {2, 0, true}}) {
    std::vector<uint8_t> d = header(type, 1, 1, 24, cmap);
    d.insert(d.end(), {1, 2, 3});
    int w = -1, hgt = -1, bits = -1;
    // When a header is refused, loadHeader leaves the outputs unwritten, so w stays at -1.
    loadHeader(d.data(), int(d.size()), &w, &hgt, &bits);
    EXPECT_EQ(w, ok ? 1 : -1) << type << " " << cmap;
    Image* image = loadImage(d.data(), int(d.size()));
    EXPECT_EQ(image != nullptr, ok);
    freeImage(&image);
  }
}

TEST(Tga, ColourMappedIsGreyAndOriginIgnored) {
  std::vector<uint8_t> d = header(1, 2, 2, 8, 1);
  d[5] = 2;   // two map entries
  d[7] = 24;  // of 24 bits
  d[17] = 0x20;  // top-left origin: not consulted
  d.insert(d.end(), {9, 9, 9, 8, 8, 8});  // the map, skipped
  // These are 8-bit indices loaded as grey levels, not looked up in the map. The first file row
  // (1, 2) is the bottom row, so the top-left pixel takes 3 and the bottom-right takes 2.
  d.insert(d.end(), {1, 2, 3, 4});
  Image* image = loadImage(d.data(), int(d.size()));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->pixels[0], 0xFF030303u);  // file's first row is the bottom row
  EXPECT_EQ(image->pixels[3], 0xFF020202u);
  freeImage(&image);
}

TEST(Tga, SixteenBitTruncatedAndOversizedFail) {
  testing::internal::CaptureStderr();
  std::vector<uint8_t> d = header(2, 2, 2, 16);
  // 16-bit pixels are refused even when all 8 data bytes are present.
  d.resize(18 + 8, 0);
  EXPECT_EQ(loadImage(d.data(), int(d.size())), nullptr);
  std::vector<uint8_t> r = header(10, 4, 4, 24);
  // 0x83 is a repeat of four pixels, which fills only one of the four rows.
  r.insert(r.end(), {0x83, 1, 2, 3});  // only the first row's packet
  Image* image = createImage(4, 4, 24);
  // Truncated data makes loadImageData return 57, both for run-length data here and for raw data
  // below.
  EXPECT_EQ(loadImageData(image, r.data(), int(r.size()), nullptr, 0), 57);
  // Raw rows cut short are refused, not padded with black.
  std::vector<uint8_t> raw = header(2, 4, 4, 24);
  raw.resize(18 + 4 * 4 * 3 - 1, 0x40);
  EXPECT_EQ(loadImage(raw.data(), int(raw.size())), nullptr);
  EXPECT_EQ(loadImageData(image, raw.data(), int(raw.size()), nullptr, 0), 57);
  // A header asking for 65535 x 65535 (17 GB) is refused before anything is allocated.
  std::vector<uint8_t> huge = header(2, 65535, 65535, 32);
  // 100 bytes after the header are nowhere near enough pixel data.
  huge.resize(118, 0);
  EXPECT_EQ(loadImage(huge.data(), int(huge.size())), nullptr);
  std::string err = testing::internal::GetCapturedStderr();
  // The two messages are written by the refusals above, which go to stderr.
  EXPECT_NE(err.find("Seek failed"), std::string::npos);
  EXPECT_NE(err.find("Read failed"), std::string::npos);
  freeImage(&image);
}

TEST(Tga, BufferSizesAndPacketsPastTheRow) {
  std::vector<uint8_t> d = header(2, 4, 4, 32);
  d.resize(18 + 64, 7);
  Image* image = createImage(4, 4, 32);
  // Across these calls, a buffer size of 10 (below the 64 pixel bytes) returns 55, a size of 64
  // with no buffer returns 56, a real 64-byte buffer returns 0, and no buffer with size 0 also
  // returns 0.
  EXPECT_EQ(loadImageData(image, d.data(), int(d.size()), nullptr, 10), 55);
  EXPECT_EQ(loadImageData(image, d.data(), int(d.size()), nullptr, 64), 56);
  std::vector<uint8_t> buffer(64);
  EXPECT_EQ(loadImageData(image, d.data(), int(d.size()), buffer.data(), 64), 0);
  EXPECT_EQ(loadImageData(image, d.data(), int(d.size()), nullptr, 0), 0);
  // A record of another size is refused rather than overrun.
  Image* small = createImage(2, 2, 32);
  // The header is 4x4 but the image record is 2x2.
  EXPECT_NE(loadImageData(small, d.data(), int(d.size()), nullptr, 0), 0);
  freeImage(&small);
  // A repeat packet longer than the row is cut at the row's end.
  std::vector<uint8_t> r = header(10, 2, 2, 24);
  // Each 0xFF asks for 128 repeats and is cut to the row's two pixels, so the second packet starts
  // the second file row. The first file row is the bottom row, so the top-left pixel gets 4,5,6
  // (as blue, green, red) and the bottom-right gets 1,2,3.
  r.insert(r.end(), {0xFF, 1, 2, 3, 0xFF, 4, 5, 6});
  Image* rle = loadImage(r.data(), int(r.size()));
  ASSERT_NE(rle, nullptr);
  EXPECT_EQ(rle->pixels[0], 0xFF060504u);
  EXPECT_EQ(rle->pixels[3], 0xFF030201u);
  freeImage(&rle);
  freeImage(&image);
}

TEST(Tga, SaveRefusals) {
  testing::internal::CaptureStdout();
  // A null image, an 8-bit depth and an unwritable folder each make the save return 0.
  EXPECT_EQ(saveTgaImage("a.tga", nullptr, 0, 0), 0);
  Image* image = createImage(1, 1, 24);
  EXPECT_EQ(saveTgaImage("a.tga", image, 8, 0), 0);
  EXPECT_EQ(saveTgaImage("/nonexistent-folder/a.tga", image, 24, 0), 0);
  std::string out = testing::internal::GetCapturedStdout();
  // The refusal messages on stdout quote the path after "TGA: ".
  EXPECT_NE(out.find("TGA: \"a.tga\" "), std::string::npos);
  freeImage(&image);
}

// Engine paths separate folders with "\\", as the other savers take them.
TEST(Tga, SavesToAnEnginePath) {
  const std::string folder = testing::TempDir() + "tga_test_folder";
  std::filesystem::create_directories(folder);
  Image* image = picture(3, 2, 1);
  EXPECT_EQ(saveTgaImage((folder + "\\x.tga").c_str(), image, 24, 0), 1);
  // The file is found under a "/" path, so the "\\" separator reached the right folder.
  EXPECT_FALSE(readFile(folder + "/x.tga").empty());
  freeImage(&image);
  std::filesystem::remove_all(folder);
}

// A damaged or cut file gives no picture, or one of exactly the size its header states.
static void expectNullOrTgaHeaderSize(Image* r, const std::vector<uint8_t>& d, size_t n) {
  if (!r) return;
  ASSERT_GE(n, 18u) << "a picture from less than a header";
  // Width and height are read from the bytes actually loaded, so a mutated header is compared
  // against its own sizes.
  EXPECT_EQ(r->width, d[12] | d[13] << 8);
  EXPECT_EQ(r->height, d[14] | d[15] << 8);
  EXPECT_EQ(r->pixelCount, r->width * r->height);
  EXPECT_NE(r->pixels, nullptr);
}

TEST(Tga, HostileFilesNeverCrash) {
  std::mt19937 rng(3);
  Image* image = picture(9, 6, 1);
  // Two source files, one 32-bit run-length and one 24-bit raw, give different shapes of damage.
  std::vector<uint8_t> files[] = {save(image, 32, 1), save(image, 24, 0)};
  // The loader's complaints are captured only to keep the output quiet, and the capture is
  // discarded.
  testing::internal::CaptureStderr();
  for (auto& bytes : files) {
    // Every prefix length from 0 up to one short of the whole file.
    for (size_t n = 0; n < bytes.size(); ++n) {
      Image* r = loadImage(bytes.data(), int(n));
      expectNullOrTgaHeaderSize(r, bytes, n);
      freeImage(&r);
    }
    for (int round = 0; round < 2000; ++round) {
      std::vector<uint8_t> broken(bytes);
      // Overwrites three random bytes, which may fall in the header and change the declared size.
      for (int k = 0; k < 3; ++k) broken[rng() % broken.size()] = uint8_t(rng());
      Image* r = loadImage(broken.data(), int(broken.size()));
      expectNullOrTgaHeaderSize(r, broken, broken.size());
      freeImage(&r);
    }
  }
  testing::internal::GetCapturedStderr();
  freeImage(&image);
}
