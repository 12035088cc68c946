// Movie headers and frame chunks: the two containers, every header value that cannot
// be right, the chunk forms and RIFF padding.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "movie_fixture.h"
#include "sound/movie/movie_container.h"

namespace {

// Writes v little-endian at the given offset. For example, 0x01020304 becomes the bytes 04 03 02
// 01.
void setLe32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
}

// The parser sees at most the first 256 bytes as the header but is told the full file size. A
// 2-byte file is therefore passed as a 2-byte header.
MovieHeaderResult parse(const std::string& file, int32_t fps, MovieHeaderInfo& info, int32_t maxSide = 4096) {
  return parseMovieHeader(reinterpret_cast<const uint8_t*>(file.data()), file.size() < 256 ? file.size() : 256,
                          file.size(), fps, maxSide, info);
}

// An 8 x 6 MJPG movie of 2000 ms with a 100-byte sound track and frames of 5 bytes each.
std::string mjpg(int frames = 4) {
  MovieWriteSpec spec;
  spec.width = 8;
  spec.height = 6;
  spec.duration = 2000;
  spec.sound = std::string(100, 's');
  for (int i = 0; i < frames; ++i) spec.frames.push_back(std::string(5, 'f'));
  return writeMovieFile(spec);
}

// A 16 x 4 AVI whose two frames are 3 and 4 bytes. The odd 3-byte frame exercises RIFF padding.
std::string avi(uint32_t rate = 2) {
  MovieWriteSpec spec;
  spec.container = MovieContainer::Avi;
  spec.width = 16;
  spec.height = 4;
  spec.rate = rate;
  spec.frames = {std::string(3, 'a'), std::string(4, 'b')};
  return writeMovieFile(spec);
}

TEST(MovieHeader, ReadsBothContainers) {
  MovieHeaderInfo info;
  const std::string m = mjpg();
  ASSERT_EQ(parse(m, 0, info), kMovieHeaderOk);
  EXPECT_EQ(info.dataStart, 44);
  EXPECT_EQ(info.audioLength, 100);
  EXPECT_EQ(info.frameCount, 4u);
  EXPECT_EQ(info.duration, 2000u);
  EXPECT_EQ(info.width, 8);
  EXPECT_EQ(info.height, 6);
  EXPECT_FALSE(info.theora);
  // A rate given by the command replaces the file's duration: 4 frames at 3 fps.
  ASSERT_EQ(parse(m, 3, info), kMovieHeaderOk);
  EXPECT_EQ(info.duration, 1333u);

  const std::string a = avi();
  ASSERT_EQ(parse(a, 0, info), kMovieHeaderOk);
  EXPECT_EQ(info.dataStart, 2048);
  EXPECT_EQ(info.dataSize, static_cast<int32_t>(a.size()));
  EXPECT_EQ(info.framesPerSecond, 2);
  // 2 frames at rate 2 give 1000 ms. The AVI form carries no sound track, so audioLength is 0.
  EXPECT_EQ(info.duration, 1000u);
  EXPECT_EQ(info.audioLength, 0);

  std::string t = mjpg();
  // The same header under the THOR tag is read as a Theora movie.
  t.replace(0, 4, "THOR");
  ASSERT_EQ(parse(t, 0, info), kMovieHeaderOk);
  EXPECT_TRUE(info.theora);
}

TEST(MovieHeader, RefusesWhatCannotBeRight) {
  struct Case {
    const char* what;
    std::string file;
    MovieHeaderResult expected;
    int32_t fps = 0;
    int32_t maxSide = 4096;
  };
  // Each file is a separate copy, so every case corrupts exactly one field. The MJPG offsets used
  // here are 20 for duration, 24 for frame count, 28 for width, 32 for height and 40 for sound
  // length.
  std::string wrongAviTag = avi(), zeroFrames = mjpg(), tooManyFrames = mjpg(), zeroDuration = mjpg(),
              zeroWidth = mjpg(), hugeHeight = mjpg(), soundPastEnd = mjpg(), dataPastEnd = mjpg(),
              riffPastEnd = avi(), unknown = mjpg();
  // Overwriting the 4 bytes at 196 turns the result into kMovieHeaderAviTag, not kMovieHeaderBad.
  wrongAviTag.replace(196, 4, "XVID");
  setLe32(zeroFrames, 24, 0);
  setLe32(tooManyFrames, 24, 1000);
  setLe32(zeroDuration, 20, 0);
  setLe32(zeroWidth, 28, 0);
  setLe32(hugeHeight, 32, 5000);
  setLe32(soundPastEnd, 40, 0x7FFFFFF0);
  // Offset 4 holds the data size in the MJPG form and the RIFF size in the AVI form. Setting it to
  // 1 MiB claims far more than these small files hold.
  setLe32(dataPastEnd, 4, 1 << 20);
  setLe32(riffPastEnd, 4, 1 << 20);
  unknown.replace(0, 4, "OggS");
  // Without a device to bound them, frames still get the limits of pictures and of movie
  // frames (16 M pixels).
  auto sized = [](uint32_t width, uint32_t height) {
    std::string m = mjpg();
    setLe32(m, 28, width);
    setLe32(m, 32, height);
    return m;
  };
  // By default a case uses fps 0 and maxSide 4096. INT32_MAX lifts the device side limit, leaving
  // only the 16 M pixel budget and the 32768 side cap. 4096 * 4096 and 32768 * 512 both equal
  // 16,777,216 and pass. 4096 * 4097 is one row over. A 30-byte header keeps its tag, so it is Bad
  // rather than Unknown.
  const Case cases[] = {
      {"AVI without MJPG", wrongAviTag, kMovieHeaderAviTag},
      {"AVI rate 0 and no fps", avi(0), kMovieHeaderBad},
      {"AVI rate 0 with fps", avi(0), kMovieHeaderOk, 5},
      {"AVI size past the file", riffPastEnd, kMovieHeaderBad},
      {"frame count 0", zeroFrames, kMovieHeaderBad},
      {"more frames than the data holds", tooManyFrames, kMovieHeaderBad},
      {"duration 0", zeroDuration, kMovieHeaderBad},
      {"duration 0 but fps given", zeroDuration, kMovieHeaderOk, 10},
      {"width 0", zeroWidth, kMovieHeaderBad},
      {"height over the texture limit", hugeHeight, kMovieHeaderBad},
      {"sound track past the file", soundPastEnd, kMovieHeaderBad},
      {"data past the file", dataPastEnd, kMovieHeaderBad},
      {"unknown tag", unknown, kMovieHeaderUnknown},
      {"short file", "MJ", kMovieHeaderUnknown},
      {"short header", mjpg().substr(0, 30), kMovieHeaderBad},
      {"negative fps", mjpg(), kMovieHeaderBad, -5},
      {"16384 x 16384, no device limit", sized(16384, 16384), kMovieHeaderBad, 0, INT32_MAX},
      {"4096 x 4096, no device limit", sized(4096, 4096), kMovieHeaderOk, 0, INT32_MAX},
      {"16 M pixels in a wide frame", sized(32768, 512), kMovieHeaderOk, 0, INT32_MAX},
      {"a row past 16 M pixels", sized(4096, 4097), kMovieHeaderBad, 0, INT32_MAX},
      {"64 M pixels, no device limit", sized(32768, 2048), kMovieHeaderBad, 0, INT32_MAX},
      {"a side over 32768", sized(32769, 1), kMovieHeaderBad, 0, INT32_MAX},
      {"side past 31 bits", sized(0x80000000u, 1), kMovieHeaderBad, 0, INT32_MAX},
  };
  for (const Case& c : cases) {
    MovieHeaderInfo info;
    EXPECT_EQ(parse(c.file, c.fps, info, c.maxSide), c.expected) << c.what;
  }
}

// A frame's own header must keep within the frame budget (16 M pixels) before it is decoded.
TEST(MovieChunks, FramesPastTheFrameBudgetAreRefused) {
  // Rewrites the size fields in a real 8 x 8 frame, big-endian. In JPEG, the SOF0 marker is
  // followed by a 2-byte length and a precision byte, then 16-bit height and width, hence +5. In
  // PNG, the 8-byte signature, chunk length and "IHDR" put the 32-bit width and height at 16.
  auto claiming = [](bool jpeg, uint32_t width, uint32_t height) {
    std::string frame = solidFrame(0x102030, 8, 8, jpeg);
    const size_t at = jpeg ? frame.find("\xFF\xC0") + 5 : 16;  // SOF0 height, width; IHDR width, height
    const uint32_t first = jpeg ? height : width, second = jpeg ? width : height;
    const int bytes = jpeg ? 2 : 4;
    for (int i = 0; i < bytes; ++i) {
      frame[at + i] = static_cast<char>(first >> (8 * (bytes - 1 - i)));
      frame[at + bytes + i] = static_cast<char>(second >> (8 * (bytes - 1 - i)));
    }
    return frame;
  };
  const struct {
    const char* what;
    std::string frame;
    bool allowed;
  } cases[] = {
      {"PNG 8 x 8", claiming(false, 8, 8), true},
      {"JPEG 8 x 8", claiming(true, 8, 8), true},
      {"PNG 4096 x 4096", claiming(false, 4096, 4096), true},
      {"PNG 4096 x 4097", claiming(false, 4096, 4097), false},
      {"JPEG 8192 x 8192", claiming(true, 8192, 8192), false},
      {"JPEG 0 x 8", claiming(true, 0, 8), false},
      {"neither", "GIF89a", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(movieFrameSizeAllowed(reinterpret_cast<const uint8_t*>(c.frame.data()), c.frame.size()), c.allowed)
        << c.what;
}

TEST(MovieChunks, FormsTagsAndPadding) {
  struct Case {
    const char* what;
    std::string head;
    int form;
  };
  // These are the first two bytes of a JPEG (SOI) and of a PNG signature.
  const std::string jpeg = "\xFF\xD8", png = "\x89\x50";
  // In the 4-byte form, the image magic follows a 4-byte tag and a 4-byte size at offset 8. In the
  // 8-byte form it sits at offset 12. Data with neither, or too short to check, gives 0.
  const Case forms[] = {
      {"4-byte form, JPEG", "00dc" + std::string(4, '\x09') + jpeg + "xxxxxx", 4},
      {"4-byte form, PNG", "00dc" + std::string(4, '\x09') + png + "xxxxxx", 4},
      {"8-byte form", "00dc" + std::string(8, '\x01') + jpeg + "xx", 8},
      {"neither", std::string(16, 'z'), 0},
      {"too short", "00dc", 0},
  };
  for (const Case& c : forms)
    EXPECT_EQ(chooseChunkForm(reinterpret_cast<const uint8_t*>(c.head.data()), c.head.size()), c.form) << c.what;

  // AVI chunks of odd size are padded; the reader steps over the pad.
  const std::string a = avi();
  const uint8_t* d = reinterpret_cast<const uint8_t*>(a.data());
  MovieChunk c;
  ASSERT_TRUE(readMovieChunk(d, a.size(), 2048, 4, c));
  EXPECT_EQ(c.tag, kTagFrame);
  EXPECT_EQ(c.size, 3u);
  size_t next = nextMovieChunk(d, a.size(), c);
  // The next chunk starts after 2048 + 8 header bytes + 3 data bytes + 1 pad byte = 2060.
  EXPECT_EQ(next, 2048u + 8 + 3 + 1);
  ASSERT_TRUE(readMovieChunk(d, a.size(), next, 4, c));
  EXPECT_EQ(c.size, 4u);
  next = nextMovieChunk(d, a.size(), c);
  ASSERT_TRUE(readMovieChunk(d, a.size(), next, 4, c));
  // After the two frames, the writer's index chunk follows.
  EXPECT_EQ(c.tag, kTagIndex);

  // A chunk whose size reaches past the data is refused.
  std::string cut = "00dc" + std::string("\x40\x00\x00\x00", 4) + "short";
  EXPECT_FALSE(readMovieChunk(reinterpret_cast<const uint8_t*>(cut.data()), cut.size(), 0, 4, c));
  EXPECT_FALSE(readMovieChunk(reinterpret_cast<const uint8_t*>(cut.data()), cut.size(), cut.size() - 2, 4, c));
}

}  // namespace
