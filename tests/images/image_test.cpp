// The image record and the file front's own rules.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "file_size_limit.h"
#include "images/image.h"

// Zero or negative sizes give no record; a fresh record has an empty name and zero offsets and
// mode.
TEST(Image, CreateAndFree) {
  EXPECT_EQ(createImage(0, 5, 32), nullptr);
  EXPECT_EQ(createImage(5, -1, 32), nullptr);
  Image* image = createImage(1, 1, 24);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->pixelCount, 1);
  EXPECT_EQ(image->bits, 24);
  EXPECT_EQ(image->name[0], 0);
  EXPECT_EQ(image->left | image->top | image->mode, 0);
  EXPECT_EQ(image->pixels[1], 0u);  // the spare row
  EXPECT_EQ(reinterpret_cast<uintptr_t>(image->pixels) % 16, 0u);
  // freeImage sets the caller's pointer to null, so freeing it again, or passing nullptr, does
  // nothing.
  freeImage(&image);
  EXPECT_EQ(image, nullptr);
  freeImage(&image);
  freeImage(nullptr);
  // 70000 × 70000 is 4.9 billion pixels, above the 2^31 − 1 a signed 32-bit count holds.
  EXPECT_EQ(createImage(70000, 70000, 32), nullptr);  // more pixels than the record can count
}

// Small pictures come from the heap, screen-sized ones from a mapping of their own; both
// keep the layout (16-byte aligned, spare row zeroed, height bytes more) and free alike.
TEST(Image, PixelBuffersOnBothSidesOfTheMappingSize) {
  const struct {
    int width, height;
  } sizes[] = {{1, 1}, {640, 480}, {722, 724}, {723, 724}, {1024, 768}, {1280, 720}, {1920, 1080}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    const size_t words = size_t(size.width) * size_t(size.height);
    uint32_t* pixels = allocImagePixels(size.width, size.height);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pixels) % 16, 0u);
    // The spare row is the width's worth of words after the last pixel.
    for (int x = 0; x < size.width; ++x) ASSERT_EQ(pixels[words + size_t(x)], 0u);
    // Writes every byte the layout promises, up to the last of the extra height bytes, before
    // freeing.
    std::memset(pixels, 0x5A, (words + size_t(size.width)) * 4 + size_t(size.height));
    freeImagePixels(pixels);
  }
  freeImagePixels(nullptr);
}

// 47 zero bytes behind "TL" are too short for a TLG file and match nothing else: every entry point
// fails without touching its outputs.
TEST(ImageFront, ShortTlgAndUnknownData) {
  std::vector<uint8_t> d(47, 0);
  d[0] = 'T';
  d[1] = 'L';
  EXPECT_EQ(loadImage(d.data(), 47), nullptr);
  EXPECT_EQ(loadImage(d.data(), 1), nullptr);
  EXPECT_EQ(loadImage(nullptr, 0), nullptr);
  int w = 7, h = 8, bits = 9;
  loadHeader(d.data(), 47, &w, &h, &bits);
  EXPECT_EQ(w, 7);
  int l = 0, t = 0, m = 0;
  EXPECT_EQ(loadTags(d.data(), 47, &l, &t, &m), 0);
  Image* image = createImage(2, 2, 32);
  image->pixels[0] = 0x12345678;
  EXPECT_EQ(loadImageData(image, d.data(), 47, nullptr, 0), 0);
  EXPECT_EQ(image->pixels[0], 0x12345678u);
  freeImage(&image);
}

TEST(ImageFront, TlgHeaderFields) {
  std::vector<uint8_t> d(64, 0);
  // Width comes from byte 15 and height from byte 19; byte 11 holding 4 gives 4 × 8 = 32 bits.
  std::memcpy(d.data(), "TLG6.0\0raw\x1a", 11);
  d[11] = 4;
  d[15] = 3;
  d[19] = 5;
  int w = 0, h = 0, bits = 0;
  readTlgHeader(d.data(), int(d.size()), &w, &h, &bits);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 5);
  EXPECT_EQ(bits, 32);
  // An outer 15-byte header plus 4 zero bytes in front: the reader steps past them to the inner
  // header and still finds width 3.
  std::vector<uint8_t> c(15, 0);
  std::memcpy(c.data(), "TLG0.0\0sds\x1a", 11);
  c.insert(c.end(), d.begin(), d.end());
  w = h = bits = 0;
  readTlgHeader(c.data(), int(c.size()), &w, &h, &bits);
  EXPECT_EQ(w, 3);
}

TEST(ImageFront, SaveFormatOutOfRangeIsRefused) {
  Image* image = createImage(1, 1, 24);
  // Formats run 0 to 4; 5 and −1 are refused with 0.
  EXPECT_EQ(saveImage("x", image, 5, 0, 0, 0), 0);
  EXPECT_EQ(saveImage("x", image, -1, 0, 0, 0), 0);
  freeImage(&image);
}

TEST(ImageFront, SaveWithDepthZeroUsesOwnBits) {
  Image* image = createImage(3, 2, 32);
  for (int i = 0; i < 6; ++i) image->pixels[i] = 0x80000000u | uint32_t(i);
  std::string path = testing::TempDir() + "front_depth0.tga";
  // Format 4 is TGA; depth 0 takes the image's own 32 bits, which byte 16 of the TGA header
  // records.
  ASSERT_EQ(saveImage(path.c_str(), image, 4, 0, 0, 0), 1);
  FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  uint8_t head[18];
  ASSERT_EQ(std::fread(head, 1, 18, f), 18u);
  std::fclose(f);
  std::remove(path.c_str());
  EXPECT_EQ(head[16], 32);
  freeImage(&image);
}

TEST(ImageFront, SaveAndLoadThroughEveryWriter) {
  Image* image = createImage(5, 3, 32);
  for (int i = 0; i < image->pixelCount; ++i) image->pixels[i] = 0xFF000000u | uint32_t(i * 0x0A0B0C);
  // BMP, PNG, TLG5 (level 0), TLG6 (level 1), TGA; JPEG is lossy, so only its size is checked.
  const struct {
    int format, level;
    bool exact;
  } cases[] = {{0, 0, true}, {1, 6, true}, {2, 90, false}, {3, 0, true}, {3, 1, true}, {4, 0, true}, {4, 1, true}};
  for (const auto& c : cases) {
    std::string path = testing::TempDir() + "front_all_" + std::to_string(c.format);
    ASSERT_EQ(saveImage(path.c_str(), image, c.format, 24, c.level, 0), 1) << c.format;
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // A 5 × 3 file of any of these formats fits well inside 4096 bytes.
    std::vector<uint8_t> data(4096);
    data.resize(std::fread(data.data(), 1, data.size(), f));
    std::fclose(f);
    std::remove(path.c_str());
    int w = 0, h = 0, bits = 0;
    loadHeader(data.data(), int(data.size()), &w, &h, &bits);
    EXPECT_EQ(w, 5) << c.format;
    EXPECT_EQ(h, 3) << c.format;
    Image* back = loadImage(data.data(), int(data.size()));
    ASSERT_NE(back, nullptr) << c.format;
    if (c.exact) {
      for (int i = 0; i < image->pixelCount; ++i) ASSERT_EQ(back->pixels[i], image->pixels[i]) << c.format << " " << i;
    }
    freeImage(&back);
  }
  freeImage(&image);
}

// Every writer, when its file cannot be written whole (a full disk, here a file-size limit)
// or made at all (a file where its folder should be): 0, the system's error for the caller's
// report, the earlier file of the name whole and nothing else left in the folder.
TEST(ImageFront, AFailedWriteKeepsTheEarlierFileAndLeavesNoOther) {
  Image* noise = createImage(64, 64, 32);
  uint32_t state = 12345;
  // A linear congruential sequence, so no compressing writer can shrink the 16,384 raw bytes under
  // the 4096-byte limit.
  for (int i = 0; i < noise->pixelCount; ++i) noise->pixels[i] = state = state * 1664525u + 1013904223u;
  const std::string folder = testing::TempDir() + "front_failed/";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  // blocker is a plain file, so a path through blocker/ fails with ENOTDIR.
  const std::string kept = folder + "kept", blocker = folder + "blocker";
  auto put = [](const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; };
  put(blocker, "in the way");
  const struct {
    int format, level;
  } writers[] = {{0, 0}, {1, 9}, {2, 100}, {3, 0}, {3, 1}, {4, 0}, {4, 1}};
  for (const auto& w : writers) {
    SCOPED_TRACE(std::to_string(w.format) + " level " + std::to_string(w.level));
    // Rewritten each round so every writer starts from the same earlier file.
    put(kept, "earlier");
    int saved = -1;
    withFileSizeLimit(4096, [&] { saved = saveImage(kept.c_str(), noise, w.format, 32, w.level, 0); });
    EXPECT_EQ(saved, 0);
    EXPECT_EQ(imageFileError(), EFBIG);
    EXPECT_EQ(saveImage((blocker + "/x").c_str(), noise, w.format, 32, w.level, 0), 0);
    EXPECT_EQ(imageFileError(), ENOTDIR);
    std::ifstream in(kept, std::ios::binary);
    const std::string earlier(std::istreambuf_iterator<char>(in), {});
    EXPECT_TRUE(earlier == "earlier") << "the earlier file is now " << earlier.size() << " bytes";
    // Only kept and blocker may remain: no partial or temporary file survives either failure.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 2);
    // A good save returns 1 and clears the error left by the failures above.
    ASSERT_EQ(saveImage(kept.c_str(), noise, w.format, 32, w.level, 0), 1);
    EXPECT_EQ(imageFileError(), 0);
  }
  std::filesystem::remove_all(folder);
  freeImage(&noise);
}
