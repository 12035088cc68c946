// Cursor files written here byte by byte: ".cur" of 1, 8 and 32 bits and with a PNG entry,
// ".ani" with and without "seq " and "rate", and damaged ones.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "images/cursor_file.h"
#include "images/image.h"
#include "images/png.h"

namespace {

using FileBytes = std::vector<uint8_t>;

// Writes the low byte first; every multi-byte field written here is little-endian.
void putLe16(FileBytes& b, uint32_t v) {
  b.push_back(v & 0xFF);
  b.push_back((v >> 8) & 0xFF);
}
void putLe32(FileBytes& b, uint32_t v) {
  putLe16(b, v & 0xFFFF);
  putLe16(b, v >> 16);
}
// Copies the characters without the terminator, so a chunk id takes exactly four bytes.
void putText(FileBytes& b, const char* s) { b.insert(b.end(), s, s + std::strlen(s)); }

// The picture every test draws: pixel (x, y) is opaque where x < y, the rest
// transparent; opaque pixels are colour `ink`.
bool opaqueAt(int x, int y) { return x < y; }

// A BMP entry of w x h at `bits` (1, 8 or 32): palette index 1 (or the colour) where
// opaque, the AND mask set where transparent.
FileBytes bmpEntry(int w, int h, int bits, uint32_t ink) {
  FileBytes b;
  // A 40-byte header: width, height doubled to count colour rows plus mask rows, one plane, the
  // depth, then six zero words for the remaining fields.
  putLe32(b, 40);
  putLe32(b, w);
  putLe32(b, h * 2);
  putLe16(b, 1);
  putLe16(b, bits);
  for (int i = 0; i < 6; ++i) putLe32(b, 0);
  if (bits <= 8) {
    // A palette of 2^bits four-byte entries, where only index 1 holds ink, with its top byte
    // dropped.
    const int colours = 1 << bits;
    for (int i = 0; i < colours; ++i) putLe32(b, i == 1 ? (ink & 0xFFFFFF) : 0);
  }
  // Rows pad to a multiple of 4 bytes: 24 pixels at 32 bits take 96 bytes, 32 pixels at 1 bit take
  // 4.
  const size_t stride = ((static_cast<size_t>(w) * bits + 31) / 32) * 4;
  for (int y = h - 1; y >= 0; --y) {
    FileBytes row(stride, 0);
    for (int x = 0; x < w; ++x) {
      if (!opaqueAt(x, y)) continue;
      if (bits == 32) {
        // Copies ink's bytes in memory order, which on a little-endian machine is blue, green,
        // red; byte 3 is then forced to 0xFF.
        std::memcpy(&row[x * 4], &ink, 4);
        row[x * 4 + 3] = 0xFF;
      } else if (bits == 8) {
        row[x] = 1;
      } else {
        // The leftmost pixel sits in the high bit: x = 9 sets 0x40 in byte 1.
        row[x / 8] |= 0x80 >> (x % 8);
      }
    }
    b.insert(b.end(), row.begin(), row.end());
  }
  // The AND mask has one bit per pixel, padded to 4 bytes like the colour rows, and set where the
  // pixel is transparent.
  const size_t maskStride = ((static_cast<size_t>(w) + 31) / 32) * 4;
  for (int y = h - 1; y >= 0; --y) {
    FileBytes row(maskStride, 0);
    for (int x = 0; x < w; ++x)
      if (!opaqueAt(x, y)) row[x / 8] |= 0x80 >> (x % 8);
    b.insert(b.end(), row.begin(), row.end());
  }
  return b;
}

FileBytes pngEntry(int w, int h, uint32_t ink) {
  Image* image = createImage(w, h, 32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image->pixels[y * w + x] = opaqueAt(x, y) ? (ink | 0xFF000000u) : 0;
  unsigned char* buffer = nullptr;
  size_t size = 0;
  // The encoder's buffer is released with std::free; EXPECT rather than ASSERT lets this helper
  // still return its bytes.
  EXPECT_TRUE(encodePngImage(image, 32, 6, 0, &buffer, &size));
  FileBytes b(buffer, buffer + size);
  std::free(buffer);
  freeImage(&image);
  return b;
}

struct Entry {
  int w, h, hotX, hotY;
  FileBytes image;
};

// A 6-byte header (reserved 0, type 2, count), 16-byte directory entries, then the images in the
// same order, so the first image starts at 6 + 16 * n, 22 for one entry; the two 16-bit fields
// after the colour and reserved bytes hold the hot spot.
FileBytes cursorFile(const std::vector<Entry>& entries) {
  FileBytes b;
  putLe16(b, 0);
  putLe16(b, 2);
  putLe16(b, static_cast<uint32_t>(entries.size()));
  uint32_t offset = 6 + 16 * static_cast<uint32_t>(entries.size());
  for (const Entry& e : entries) {
    b.push_back(static_cast<uint8_t>(e.w));
    b.push_back(static_cast<uint8_t>(e.h));
    b.push_back(0);
    b.push_back(0);
    putLe16(b, e.hotX);
    putLe16(b, e.hotY);
    putLe32(b, static_cast<uint32_t>(e.image.size()));
    putLe32(b, offset);
    offset += static_cast<uint32_t>(e.image.size());
  }
  for (const Entry& e : entries) b.insert(b.end(), e.image.begin(), e.image.end());
  return b;
}

// Opaque pixels must equal ink with alpha 0xFF, transparent ones need only alpha 0; a failed
// ASSERT ends this helper, not the calling test.
void expectPicture(const CursorFrame& f, int w, int h, uint32_t ink) {
  ASSERT_EQ(f.width, w);
  ASSERT_EQ(f.height, h);
  ASSERT_EQ(f.pixels.size(), static_cast<size_t>(w * h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t p = f.pixels[y * w + x];
      if (opaqueAt(x, y))
        ASSERT_EQ(p, ink | 0xFF000000u) << x << "," << y;
      else
        ASSERT_EQ(p >> 24, 0u) << x << "," << y;
    }
}

TEST(CursorFile, ReadsEachDepthWithItsHotSpot) {
  struct Case {
    const char* name;
    int bits;  // 0: a PNG entry
    int w, h;
    uint32_t ink;
  } cases[] = {
      {"1 bit", 1, 32, 32, 0x000000},  // palette entry 1 of a 1-bit image is given as black here
      {"8 bits", 8, 32, 32, 0x3366CC},
      {"32 bits", 32, 24, 20, 0x12AB34},
      {"PNG", 0, 32, 32, 0xCC2211},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FileBytes entry = c.bits ? bmpEntry(c.w, c.h, c.bits, c.ink) : pngEntry(c.w, c.h, c.ink);
    // Each case puts the hot spot at (5, 7) in the directory; the 24 x 20 case checks a size that
    // is neither square nor 32.
    const FileBytes file = cursorFile({{c.w, c.h, 5, 7, entry}});
    CursorFrame f;
    ASSERT_TRUE(readCursorFile(file.data(), file.size(), &f));
    EXPECT_EQ(f.hotX, 5);
    EXPECT_EQ(f.hotY, 7);
    expectPicture(f, c.w, c.h, c.ink);
  }
}

TEST(CursorFile, AnImageBecomesACursorByItsAlpha) {
  Image* image = createImage(4, 1, 32);
  // Alpha 0x7F clears the whole pixel while 0x80 becomes fully opaque, so the cut lies between
  // them; the hot spot comes out as (0, 0).
  const uint32_t in[4] = {0x00FFFFFFu, 0x7F102030u, 0x80102030u, 0xFF405060u};
  std::memcpy(image->pixels, in, sizeof in);
  CursorFrame f;
  cursorFrameFromImage(image, &f);
  freeImage(&image);
  EXPECT_EQ(f.width, 4);
  EXPECT_EQ(f.hotX, 0);
  EXPECT_EQ(f.hotY, 0);
  EXPECT_EQ(f.pixels, (std::vector<uint32_t>{0, 0, 0xFF102030u, 0xFF405060u}));
}

TEST(CursorFile, PicksTheEntryNearest32WithMostColours) {
  // Two 32 x 32 entries at 1 and 8 bits sit between 16- and 48-pixel ones; the 8-bit one must win,
  // recognised by hot spot x 3 and its ink.
  const FileBytes file = cursorFile({{16, 16, 1, 1, bmpEntry(16, 16, 32, 0x111111)},
                                 {32, 32, 2, 2, bmpEntry(32, 32, 1, 0x000000)},
                                 {32, 32, 3, 3, bmpEntry(32, 32, 8, 0x222222)},
                                 {48, 48, 4, 4, bmpEntry(48, 48, 32, 0x333333)}});
  CursorFrame f;
  ASSERT_TRUE(readCursorFile(file.data(), file.size(), &f));
  EXPECT_EQ(f.hotX, 3);
  expectPicture(f, 32, 32, 0x222222);
}

TEST(CursorFile, RefusesDamagedFiles) {
  const FileBytes good = cursorFile({{32, 32, 0, 0, bmpEntry(32, 32, 8, 0x445566)}});
  // Offsets into good: the directory entry starts at byte 6 with the image offset at 12-15, and
  // the BMP header starts at 22, with width at 4 and depth at 14 within it.
  FileBytes truncated(good.begin(), good.begin() + good.size() / 2);
  FileBytes badOffset = good;
  badOffset[6 + 12] = 0xFF;  // image offset far past the end
  badOffset[6 + 13] = 0xFF;
  FileBytes badDepth = good;
  badDepth[6 + 16 + 14] = 16;  // 16-bit images are not read
  FileBytes badWidth = good;
  badWidth[6 + 16 + 4] = 0;  // width 0 ...
  badWidth[6 + 16 + 7] = 0x80;  // ... negative
  // Begins with 'B', 'M', so the first two 16-bit fields are not 0 and 2.
  const FileBytes notACursor = {'B', 'M', 0, 0, 0, 0};
  struct Case {
    const char* name;
    const FileBytes* data;
  } cases[] = {{"cut in half", &truncated}, {"offset past the end", &badOffset}, {"16 bits", &badDepth},
               {"bad width", &badWidth}, {"not a cursor", &notACursor}};
  for (const Case& c : cases) {
    CursorFrame f;
    EXPECT_FALSE(readCursorFile(c.data->data(), c.data->size(), &f)) << c.name;
  }
  CursorFrame f;
  EXPECT_FALSE(readCursorFile(nullptr, 0, &f));
}

// A RIFF chunk: a four-character id, the little-endian body size, the body, and a pad byte after
// an odd-sized body that the size does not count.
FileBytes chunk(const char* id, const FileBytes& body) {
  FileBytes b;
  putText(b, id);
  putLe32(b, static_cast<uint32_t>(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  if (body.size() & 1) b.push_back(0);
  return b;
}

FileBytes words(const std::vector<uint32_t>& values) {
  FileBytes b;
  for (uint32_t v : values) putLe32(b, v);
  return b;
}

FileBytes animatedCursor(int frames, int steps, uint32_t rate, uint32_t flags, const std::vector<uint32_t>* seq,
                     const std::vector<uint32_t>* rates) {
  FileBytes header;
  // Nine 32-bit words, 36 bytes: its size, frame count, step count, four zero words, the default
  // rate and the flags.
  putLe32(header, 36);
  putLe32(header, frames);
  putLe32(header, steps);
  for (int i = 0; i < 4; ++i) putLe32(header, 0);
  putLe32(header, rate);
  putLe32(header, flags);
  FileBytes list;
  putText(list, "fram");
  for (int i = 0; i < frames; ++i) {
    // Frame i is a whole one-entry cursor file with hot spot (i, i) and ink 0x010101 * (i + 1),
    // wrapped in an icon chunk inside LIST fram.
    const FileBytes cur = cursorFile({{32, 32, i, i, bmpEntry(32, 32, 32, 0x010101u * (i + 1))}});
    const FileBytes icon = chunk("icon", cur);
    list.insert(list.end(), icon.begin(), icon.end());
  }
  FileBytes body;
  putText(body, "ACON");
  // The chunk order is anih, rate, seq, LIST; an absent rate or seq list yields an empty vector,
  // which inserts nothing.
  for (const FileBytes& c : {chunk("anih", header), rates ? chunk("rate", words(*rates)) : FileBytes{},
                         seq ? chunk("seq ", words(*seq)) : FileBytes{}, chunk("LIST", list)})
    body.insert(body.end(), c.begin(), c.end());
  return chunk("RIFF", body);
}

TEST(AnimatedCursor, ReadsFramesSequenceAndStepTimes) {
  const std::vector<uint32_t> seq = {0, 1, 2, 1};
  const std::vector<uint32_t> rates = {6, 3, 12, 3};
  const FileBytes file = animatedCursor(3, 4, 10, 3, &seq, &rates);
  CursorAnimation a;
  ASSERT_TRUE(readAnimatedCursor(file.data(), file.size(), &a));
  ASSERT_EQ(a.frames.size(), 3u);
  EXPECT_EQ(a.sequence, (std::vector<int32_t>{0, 1, 2, 1}));
  EXPECT_EQ(a.steps, (std::vector<int32_t>{6, 3, 12, 3}));
  // The numbers fit steps of a sixtieth of a second: 6 gives 100 ms and 12 gives 200.
  EXPECT_EQ(cursorStepMs(a.steps[0]), 100u);
  EXPECT_EQ(cursorStepMs(a.steps[2]), 200u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(a.frames[i].hotX, i);
    expectPicture(a.frames[i], 32, 32, 0x010101u * (i + 1));
  }
}

TEST(AnimatedCursor, WithoutSequenceOrRatesStepsThroughTheFramesAtTheHeaderRate) {
  const FileBytes file = animatedCursor(2, 2, 30, 1, nullptr, nullptr);
  CursorAnimation a;
  ASSERT_TRUE(readAnimatedCursor(file.data(), file.size(), &a));
  // Without seq the frames play in order, and without rate every step takes the header's 30, which
  // is 500 ms.
  EXPECT_EQ(a.sequence, (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(a.steps, (std::vector<int32_t>{30, 30}));
  EXPECT_EQ(cursorStepMs(30), 500u);
}

TEST(AnimatedCursor, RefusesRawFramesAndDamage) {
  const std::vector<uint32_t> badSeq = {0, 5};
  const std::vector<uint32_t> shortRates = {1};
  FileBytes cut = animatedCursor(2, 2, 10, 1, nullptr, nullptr);
  // Dropping the last 40 bytes cuts into the final frame while the outer chunk sizes still claim
  // the full length.
  cut.erase(cut.end() - 40, cut.end());
  // Flags 0 marks raw bitmap frames; a seq naming frame 5 of 2, one rate for two steps, a
  // truncated file and a plain cursor without RIFF must all fail too.
  struct Case {
    const char* name;
    FileBytes file;
  } cases[] = {
      {"raw bitmap frames", animatedCursor(2, 2, 10, 0, nullptr, nullptr)},
      {"sequence names a missing frame", animatedCursor(2, 2, 10, 3, &badSeq, nullptr)},
      {"rate list too short", animatedCursor(2, 2, 10, 1, nullptr, &shortRates)},
      {"cut short", cut},
      {"a plain cursor", cursorFile({{32, 32, 0, 0, bmpEntry(32, 32, 8, 1)}})},
  };
  for (const Case& c : cases) {
    CursorAnimation a;
    EXPECT_FALSE(readAnimatedCursor(c.file.data(), c.file.size(), &a)) << c.name;
  }
}

}  // namespace
