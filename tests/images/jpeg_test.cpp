// JPEG: files written by libjpeg load to libjpeg's own pixels, the alpha container in all
// its forms, the position segment, what we write reads back in libjpeg, and broken files
// fail with a message instead of ending the process.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
// clang-format off
#include <csetjmp>
#include <jpeglib.h>
// clang-format on
#include <random>
#include <string>
#include <vector>

#include "images/image.h"
#include "images/images.h"
#include "image_test_helpers.h"

namespace {

struct TestJpegError {
  jpeg_error_mgr manager;
  jmp_buf jump;
};
void testErrorExit(j_common_ptr info) { longjmp(reinterpret_cast<TestJpegError*>(info->err)->jump, 1); }

struct Segment {
  int marker;
  std::vector<unsigned char> data;
};

// Encodes RGB (3 bytes per pixel) or grey rows with libjpeg, adding the given segments.
std::vector<unsigned char> writeJpeg(int w, int h, int components, const std::vector<unsigned char>& px,
                                     const std::vector<Segment>& segments = {}) {
  jpeg_compress_struct info;
  TestJpegError error;
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = testErrorExit;
  unsigned char* out = nullptr;
  unsigned long size = 0;
  if (setjmp(error.jump)) {
    jpeg_destroy_compress(&info);
    return {};
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = w;
  info.image_height = h;
  info.input_components = components;
  info.in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 90, TRUE);
  jpeg_start_compress(&info, TRUE);
  for (const Segment& s : segments)
    jpeg_write_marker(&info, s.marker, s.data.data(), static_cast<unsigned>(s.data.size()));
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<unsigned char*>(px.data()) + info.next_scanline * w * components;
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::vector<unsigned char> file(out, out + size);
  free(out);
  return file;
}

// libjpeg's own decode (float DCT) as ARGB words, and the component count.
std::vector<uint32_t> libjpegDecode(const std::vector<unsigned char>& file, int* w, int* h,
                                    int* components) {
  jpeg_decompress_struct info;
  TestJpegError error;
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = testErrorExit;
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&info);
    return {};
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, file.data(), file.size());
  jpeg_read_header(&info, TRUE);
  *components = info.num_components;
  info.out_color_space = JCS_RGB;
  info.dct_method = JDCT_FLOAT;
  jpeg_start_decompress(&info);
  *w = static_cast<int>(info.output_width);
  *h = static_cast<int>(info.output_height);
  std::vector<unsigned char> row(info.output_width * 3);
  std::vector<uint32_t> out;
  while (info.output_scanline < info.output_height) {
    JSAMPROW r = row.data();
    jpeg_read_scanlines(&info, &r, 1);
    for (int x = 0; x < *w; ++x)
      out.push_back(0xFF000000u | row[3 * x] << 16 | row[3 * x + 1] << 8 | row[3 * x + 2]);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return out;
}

std::vector<unsigned char> gradient(int w, int h, int components) {
  std::vector<unsigned char> px;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < components; ++c) px.push_back(static_cast<unsigned char>((x * 7 + y * 13 + c * 50) & 0xFF));
  return px;
}

Image* load(const std::vector<unsigned char>& file) {
  return loadJpegImage(file.data(), static_cast<int>(file.size()));
}

TEST(JpegTest, LibjpegFilesLoadToLibjpegPixels) {
  initImageTables();
  for (int components : {3, 1}) {
    std::vector<unsigned char> file = writeJpeg(19, 11, components, gradient(19, 11, components));
    int w = 0, h = 0, bits = 0, n = 0;
    readJpegHeader(file.data(), static_cast<int>(file.size()), &w, &h, &bits);
    EXPECT_EQ(w, 19);
    EXPECT_EQ(h, 11);
    EXPECT_EQ(bits, components == 3 ? 24 : 8);
    Image* image = load(file);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->bits, 24);
    EXPECT_EQ(pixelsOf(image), libjpegDecode(file, &w, &h, &n)) << components;
    freeImage(&image);
  }
}

std::vector<unsigned char> alphaSegment(int kind, uint32_t value, const std::vector<unsigned char>& tail = {}) {
  std::vector<unsigned char> d = {'A', 'L', 'P', static_cast<unsigned char>(kind)};
  for (int i = 0; i < 4; ++i) d.push_back(static_cast<unsigned char>(value >> (8 * i)));
  d.insert(d.end(), tail.begin(), tail.end());
  return d;
}

TEST(JpegTest, AlphaContainerInEveryForm) {
  initImageTables();
  const int w = 300, h = 300;  // 90000 raw bytes: the inline raw form needs two segments
  std::vector<unsigned char> plane(w * h);
  for (size_t i = 0; i < plane.size(); ++i) plane[i] = static_cast<unsigned char>(i * 31 >> 4);
  std::vector<unsigned char> rgb = gradient(w, h, 3);
  // Raw bytes inline: 65525 in the first segment, the rest in the next.
  std::vector<unsigned char> first(plane.begin(), plane.begin() + 65525);
  std::vector<unsigned char> rest(plane.begin() + 65525, plane.end());
  std::vector<unsigned char> raw = writeJpeg(w, h, 3, rgb,
                                             {{JPEG_APP0 + 2, alphaSegment(0, w * h, first)},
                                              {JPEG_APP0 + 2, rest}});
  // zlib inline.
  uLongf zSize = compressBound(plane.size());
  std::vector<unsigned char> z(zSize);
  compress2(z.data(), &zSize, plane.data(), plane.size(), 9);
  z.resize(zSize);
  ASSERT_LT(z.size(), 65525u);
  std::vector<unsigned char> zlib = writeJpeg(w, h, 3, rgb, {{JPEG_APP0 + 2, alphaSegment(2, static_cast<uint32_t>(z.size()), z)}});
  // zlib appended after the stream (kind 0x12 with the file offset).
  std::vector<unsigned char> appended = writeJpeg(w, h, 3, rgb, {{JPEG_APP0 + 2, alphaSegment(0x12, 0)}});
  uint32_t offset = static_cast<uint32_t>(appended.size());
  for (size_t i = 0; i + 3 < appended.size(); ++i)
    if (appended[i] == 0xFF && appended[i + 1] == 0xE2) {
      for (int k = 0; k < 4; ++k) appended[i + 8 + k] = static_cast<unsigned char>(offset >> (8 * k));
      break;
    }
  appended.insert(appended.end(), z.begin(), z.end());
  for (const auto* file : {&raw, &zlib, &appended}) {
    Image* image = load(*file);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->bits, 32);
    bool same = true;
    for (int i = 0; i < image->pixelCount && same; ++i) same = (image->pixels[i] >> 24) == plane[i];
    EXPECT_TRUE(same);
    freeImage(&image);
  }
  // A segment that is not "ALP", or a broken stream, gives no alpha.
  std::vector<unsigned char> other = writeJpeg(8, 8, 3, gradient(8, 8, 3), {{JPEG_APP0 + 2, {'I', 'C', 'C', 0, 1, 2, 3, 4}}});
  std::vector<unsigned char> broken = writeJpeg(8, 8, 3, gradient(8, 8, 3), {{JPEG_APP0 + 2, alphaSegment(2, 5, {1, 2, 3, 4, 5})}});
  for (const auto* file : {&other, &broken}) {
    Image* image = load(*file);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->bits, 24);
    EXPECT_EQ(image->pixels[0] >> 24, 255u);
    freeImage(&image);
  }
}

// The kind byte of the first APP2 segment of a file, or -1.
int alphaKind(const unsigned char* d, size_t n) {
  for (size_t i = 2; i + 8 < n; ++i)
    if (d[i] == 0xFF && d[i + 1] == 0xE2 && memcmp(d + i + 4, "ALP", 3) == 0) return d[i + 7];
  return -1;
}

TEST(JpegTest, WhatWeWriteReadsBack) {
  initImageTables();
  Image* image = createImage(40, 30, 32);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x)
      image->pixels[y * 40 + x] = (x < 20 ? 0xFF000000u : 0x40000000u) | (x * 6) << 16 | (y * 8) << 8 | 0x80;
  strcpy(image->name, "bg01.png");
  image->left = -7;
  image->top = 12;
  image->mode = 5;
  struct Case {
    int depth, options, bits, components;
  } cases[] = {{32, 0, 32, 3}, {24, 1, 24, 3}, {16, 2, 32, 1}, {8, 8, 24, 1}, {32, 12, 32, 3}};
  for (const Case& c : cases) {
    unsigned char* buffer = nullptr;
    size_t size = 0;
    ASSERT_TRUE(encodeJpegImage(image, c.depth, 90, c.options, &buffer, &size));
    std::vector<unsigned char> file(buffer, buffer + size);
    free(buffer);
    int w = 0, h = 0, n = 0;
    std::vector<uint32_t> decoded = libjpegDecode(file, &w, &h, &n);
    ASSERT_EQ(w, 40) << c.depth;
    EXPECT_EQ(h, 30);
    EXPECT_EQ(n, c.components);
    int kind = alphaKind(file.data(), file.size());
    EXPECT_EQ(kind >= 0x11 && kind <= 0x13, c.depth == 32 || c.depth == 16) << c.depth;
    Image* back = load(file);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->bits, c.bits) << c.depth;
    EXPECT_STREQ(back->name, "bg01.jpg");
    EXPECT_EQ(back->left, -7);
    EXPECT_EQ(back->top, 12);
    EXPECT_EQ(back->mode, 5);
    for (int i = 0; i < back->pixelCount; ++i) {
      uint32_t p = back->pixels[i];
      if (c.components == 1) {
        ASSERT_EQ(p & 0xFF, (p >> 8) & 0xFF);
        ASSERT_EQ(p & 0xFF, (p >> 16) & 0xFF);
      }
      // Lossless alpha forms give the alpha back exactly.
      if (kind == 0x12 || kind == 0x13) { ASSERT_EQ(p >> 24, image->pixels[i] >> 24) << i; }
      if (c.bits == 24) { ASSERT_EQ(p >> 24, 255u); }
      // Colour survives within JPEG's loss.
      if (c.components == 3) {
        for (int k = 0; k < 3; ++k)
          ASSERT_NEAR(static_cast<int>((p >> (8 * k)) & 0xFF),
                      static_cast<int>((image->pixels[i] >> (8 * k)) & 0xFF), 12) << i;
      }
    }
    freeImage(&back);
  }
  EXPECT_STREQ(image->name, "bg01.jpg");
  freeImage(&image);
}

TEST(JpegTest, BrokenFilesFailWithAMessage) {
  initImageTables();
  std::vector<unsigned char> file = writeJpeg(32, 32, 3, gradient(32, 32, 3));
  std::mt19937 rng(9);
  for (size_t cut : {size_t(3), size_t(20), size_t(200), file.size() / 2}) {
    std::vector<unsigned char> part(file.begin(), file.begin() + cut);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Image* image = load(part);
    std::string out = testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    // Without a frame header nothing is decoded; a header without its tables fails in
    // libjpeg with a message; a truncated scan decodes with a warning (padded).
    if (cut < 100) { EXPECT_EQ(image, nullptr); }
    if (cut == 200) {
      EXPECT_EQ(image, nullptr);
      EXPECT_EQ(out.rfind("JPEG: ", 0), 0u) << cut;
    }
    freeImage(&image);
  }
  // A frame header claiming 60000 x 60000 is refused before any allocation.
  std::vector<unsigned char> huge = file;
  for (size_t i = 2; i + 9 < huge.size(); ++i)
    if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
      huge[i + 5] = huge[i + 7] = 0xEA;
      huge[i + 6] = huge[i + 8] = 0x60;
      break;
    }
  EXPECT_EQ(load(huge), nullptr);
  // A progressive file whose last scan repeats thousands of times: the decoder stops after
  // a bounded number of scans with a report, while the real ten-scan file still loads.
  Image* source = load(file);
  ASSERT_NE(source, nullptr);
  unsigned char* progressive = nullptr;
  size_t progressiveSize = 0;
  ASSERT_TRUE(encodeJpegImage(source, 24, 90, 2, &progressive, &progressiveSize));
  std::vector<unsigned char> scans(progressive, progressive + progressiveSize);
  free(progressive);
  freeImage(&source);
  Image* tenScans = load(scans);
  EXPECT_NE(tenScans, nullptr);
  freeImage(&tenScans);
  size_t lastScan = 0;
  for (size_t i = 2; i + 1 < scans.size(); ++i)
    if (scans[i] == 0xFF && scans[i + 1] == 0xDA) lastScan = i;
  ASSERT_GT(lastScan, 0u);
  std::vector<unsigned char> scan(scans.begin() + lastScan, scans.end() - 2);
  scans.resize(scans.size() - 2);
  for (int k = 0; k < 3000; ++k) scans.insert(scans.end(), scan.begin(), scan.end());
  scans.insert(scans.end(), {0xFF, 0xD9});
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_EQ(load(scans), nullptr);
  testing::internal::GetCapturedStderr();
  EXPECT_NE(testing::internal::GetCapturedStdout().find("JPEG: more than 256 scans"), std::string::npos);
  // The same scans over 4096 x 4096 pixels: the work (scans times pixels) is bounded too.
  for (size_t i = 2; i + 9 < scans.size(); ++i)
    if (scans[i] == 0xFF && scans[i + 1] == 0xC2) {
      scans[i + 5] = scans[i + 7] = 0x10;
      scans[i + 6] = scans[i + 8] = 0x00;
      break;
    }
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_EQ(load(scans), nullptr);
  testing::internal::GetCapturedStderr();
  EXPECT_NE(testing::internal::GetCapturedStdout().find("JPEG: more than 64 scans of 4096 x 4096 pixels"),
            std::string::npos);
  // Garbage after the start marker: the decoder reports and returns an error code.
  std::vector<unsigned char> garbage = {0xFF, 0xD8};
  for (int i = 0; i < 400; ++i) garbage.push_back(static_cast<unsigned char>(rng()));
  Image* image = createImage(32, 32, 24);
  testing::internal::CaptureStdout();
  EXPECT_NE(decodeJpegData(image, garbage.data(), static_cast<int>(garbage.size())), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("JPEG: ", 0), 0u);
  freeImage(&image);
}

}  // namespace
