// The Theora plug-in through the engine's binding: loading it once from the first folder
// that has it, the frame image rounded up to 32, frames decoded by index in either order
// with the picture upright, the worker, and a movie read out of a data archive.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "graphics/sprites/sprites.h"
#include "images/image.h"
#include "images/yuv.h"
#include "movie_fixture.h"
#include "platform/clock.h"
#include "script/archive/archive.h"
#include "script/archive/archive_writer.h"
#include "script/game_folder_fixture.h"
#include "platform/gpu.h"
#include "sound/movie/movie_memory.h"
#include "sound/movie/sprite_movie.h"
#include "sound/movie/theora_binding.h"

namespace fs = std::filesystem;

namespace {

constexpr int kTheoraSprite = 7;

std::string buildDir() {
  const char* dir = std::getenv("ENGINE_BUILD_DIR");
  return dir ? dir : ".";
}

// Colour of a pixel, each channel rounded to 0 or 255 (Theora's error included).
uint32_t rounded(uint32_t pixel) {
  uint32_t out = 0;
  for (int shift : {16, 8, 0}) out |= ((pixel >> shift & 0xFF) > 127 ? 0xFFu : 0u) << shift;
  return out;
}

std::vector<uint32_t> g_firstPixels;
void recordTheoraFrame(SpriteMovie&, const uint32_t* pixels, int, int) { g_firstPixels.push_back(rounded(pixels[0])); }

class TheoraPlugin : public GameFolderTest {
 protected:
  TheoraPlugin() : GameFolderTest("theora") {}
  void SetUp() override {
    GameFolderTest::SetUp();
    buildYuvTables();
    g_yuvToArgbKernel = yuvToArgb;
    g_movieFrameSink = recordTheoraFrame;
    g_firstPixels.clear();
    object_ = allocateSprite();
    object_->cellWidth = 300;
    object_->cellHeight = 200;
    std::memset(&slot_, 0, sizeof slot_);
  }
  void loadPlugin() {
    fs::create_directories(dir_ + "plugin");
    fs::copy_file(buildDir() + "/plugin/TheoraLib.so", dir_ + "plugin/TheoraLib.so");
    cmd_theora_create(nullptr);
    ASSERT_NE(g_theoraLib.module, nullptr) << log();
  }
  void TearDown() override {
    removeAllSpriteMovies();
    destroySprite(&object_);
    freeTheoraLib();
    g_movieFrameSink = writeFrameToSprite;
    clockUseTestTime(false);
    GameFolderTest::TearDown();
  }
  // The container of the fixture's stream: 300 x 200, 8 frames over 8 s.
  static MovieWriteSpec thorSpec() {
    MovieWriteSpec spec;
    spec.container = MovieContainer::Thor;
    spec.width = 300;
    spec.height = 200;
    spec.duration = 8000;
    spec.frameCount = 8;
    return spec;
  }
  // 300 x 200 at 1 fps: red, green, blue, then white over black; 2 frames each.
  std::string theoraMovie(int keyframes = 64) {
    const std::string ogv = dir_ + "t.ogv";
    const std::string command = buildDir() + "/tools/theora-encode/theora-encode '" + ogv + "' 300 200 1 --keyframes " +
                                std::to_string(keyframes) + " FF0000:2 00FF00:2 0000FF:2 FFFFFF/000000:2 >/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(ogv, std::ios::binary);
    MovieWriteSpec spec = thorSpec();
    spec.sound = std::string(1001, 'a');  // an odd-sized track in front of the data
    spec.theora.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return writeMovieFile(spec);
  }
  SpriteMovie& open(const std::string& name) {
    if (!g_theoraLib.module) loadPlugin();
    std::strcpy(slot_.sourceName, name.c_str());
    SpriteMovie& m = spriteMovieEntry(kTheoraSprite);
    m.spriteNumber = kTheoraSprite;
    m.kind = 0;
    EXPECT_EQ(readMovieHeader(kTheoraSprite, name.c_str(), nullptr, nullptr, nullptr), 1) << log();
    EXPECT_EQ(m.kind, 4);  // a "THOR" file plays as Theora whatever kind was asked
    openTheoraMovie(m, object_, slot_);
    return m;
  }
  uint32_t pixelAt(const SpriteMovie& m, int x, int y) {
    return rounded(m.stream.frameImage->pixels[static_cast<size_t>(y) * 300 + x]);
  }
  Sprite* object_ = nullptr;
  SpriteSlot slot_;
};

TEST_F(TheoraPlugin, LoadsOnceFromTheFirstFolderThatHasIt) {
  const fs::path before = fs::current_path();
  fs::current_path(dir_);  // the library is looked up from the working folder too
  cmd_theora_create(nullptr);  // in none of the three places
  fs::current_path(before);
  EXPECT_EQ(g_theoraLib.module, nullptr);
  EXPECT_NE(log().find("TheoraLib.dll "), std::string::npos);
  std::remove((dir_ + "Information.txt").c_str());
  loadPlugin();
  void* first = g_theoraLib.module;
  cmd_theora_create(nullptr);
  EXPECT_EQ(g_theoraLib.module, first);
  EXPECT_NE(g_theoraLib.create, nullptr);
  EXPECT_NE(g_theoraLib.setVReverse, nullptr);
  EXPECT_EQ(log(), "");  // plugin64/ was missing: no report for that
}

TEST_F(TheoraPlugin, DecodesFramesByIndexUpright) {
  std::ofstream(dir_ + "m.thor", std::ios::binary) << theoraMovie(2);
  SpriteMovie& m = open("m.thor");
  ASSERT_NE(m.stream.decoder, nullptr) << log();
  ASSERT_NE(m.stream.frameImage, nullptr);
  EXPECT_EQ(m.stream.frameImage->width, 320);
  EXPECT_EQ(m.stream.frameImage->height, 224);
  EXPECT_EQ(m.stream.startOffset, 44 + 1001);
  // Forward, backward past a keyframe, and the same frame again.
  const struct {
    int frame;
    uint32_t top, bottom;
  } cases[] = {{0, 0xFF0000, 0xFF0000}, {3, 0x00FF00, 0x00FF00}, {6, 0xFFFFFF, 0x000000},
               {1, 0xFF0000, 0xFF0000}, {5, 0x0000FF, 0x0000FF}, {5, 0x0000FF, 0x0000FF}};
  for (const auto& c : cases) {
    decodeTheoraFrame(m.stream, static_cast<uint32_t>(c.frame));
    EXPECT_EQ(pixelAt(m, 150, 10), c.top) << c.frame;
    EXPECT_EQ(pixelAt(m, 150, 190), c.bottom) << c.frame;
  }
  // Frames past the end leave the picture alone.
  decodeTheoraFrame(m.stream, 99);
  EXPECT_EQ(pixelAt(m, 150, 10), 0x0000FFu);
}

TEST_F(TheoraPlugin, WorkerPlaysThePassAndReleasesTheStream) {
  clockUseTestTime(true, 1000);
  std::ofstream(dir_ + "m.thor", std::ios::binary) << theoraMovie();
  SpriteMovie& m = open("m.thor");
  m.repeatCount = 1;
  m.state = 1;
  m.startTime = timeGetTime();
  // The worker plays until the pass is over and the step of the frame loop stops it.
  std::thread stopper([&m] {
    while (m.currentFrame.load() < m.frameCount) std::this_thread::yield();
    m.state = 0;
  });
  theoraThread(&m);
  stopper.join();
  EXPECT_EQ(m.state.load(), -1);
  EXPECT_EQ(g_firstPixels, (std::vector<uint32_t>{0xFF0000, 0xFF0000, 0x00FF00, 0x00FF00, 0x0000FF, 0x0000FF,
                                                   0xFFFFFF, 0xFFFFFF}));
  EXPECT_EQ(m.stream.decoder, nullptr);
  EXPECT_EQ(m.stream.frameImage, nullptr);
  EXPECT_EQ(m.stream.file, nullptr);
}

TEST_F(TheoraPlugin, ReadsAMovieInsideADataArchive) {
  const std::string movie = theoraMovie();
  std::vector<ArchiveItem> items(2);
  items[0].name = "other.bin";
  items[0].data = std::string(777, 'x');
  items[1].name = "mv/m.thor";
  items[1].data = movie;
  const std::string archive = buildDataArchive(items);
  std::ofstream(dir_ + "arc0.dat", std::ios::binary) << archive;
  readArchiveIndex();
  ASSERT_TRUE(g_archivesPresent);
  SpriteMovie& m = open("mv/m.thor");
  ASSERT_NE(m.stream.decoder, nullptr) << log();
  EXPECT_EQ(static_cast<size_t>(m.stream.startOffset), archive.find("THOR") + 44 + 1001);
  decodeTheoraFrame(m.stream, 2);
  EXPECT_EQ(pixelAt(m, 10, 10), 0x00FF00u);
}

TEST_F(TheoraPlugin, BrokenStreamsLeaveNoDecoder) {
  std::string movie = theoraMovie();
  movie.replace(44 + 1001, 4, "Junk");  // the first Ogg page
  std::ofstream(dir_ + "m.thor", std::ios::binary) << movie;
  SpriteMovie& m = open("m.thor");
  EXPECT_EQ(m.stream.decoder, nullptr);
  EXPECT_EQ(m.stream.frameImage, nullptr);
  EXPECT_EQ(m.stream.file, nullptr);
  EXPECT_NE(log().find("uTheoraLib::load"), std::string::npos);
  m.state = 1;
  startMovieThread(m);  // no worker without a decoder
  EXPECT_FALSE(m.thread.joinable());
}

// A stream is refused from its header when one frame holds more than 4096 x 4096 pixels,
// before anything is decoded; a frame of that size still plays.
TEST_F(TheoraPlugin, FramesPastTheBudgetAreRefusedFromTheHeader) {
  const std::string movie = theoraMovie();
  constexpr size_t kOgg = 44 + 1001;
  const struct {
    int width, height;
    bool opens;
  } cases[] = {{4096, 4096, true}, {4112, 4096, false}, {8192, 8192, false}};
  for (const auto& c : cases) {
    const std::string ogv = withTheoraFrameSize(movie.substr(kOgg), c.width, c.height);
    ASSERT_FALSE(ogv.empty());
    std::ofstream(dir_ + "m.thor", std::ios::binary) << movie.substr(0, kOgg) + ogv;
    SpriteMovie& m = open("m.thor");
    EXPECT_EQ(m.stream.decoder != nullptr, c.opens) << c.width << " x " << c.height;
    EXPECT_EQ(log().find("uTheoraLib::load") == std::string::npos, c.opens) << log();
    std::remove((dir_ + "Information.txt").c_str());
    removeAllSpriteMovies();
  }
}

// The decoder of a stream's coded frame is counted, not the movie header's frame: a header
// of 300 x 200 over a stream coded at 4096 x 4096 takes what that decoder holds, whether
// the file is held in memory (kind 4) or read from its file (kind 6), and gives it back;
// the loaded decoder's own frame corrects a count its header could not be found for.
TEST_F(TheoraPlugin, TheCodedFrameSetsTheDecodersMemory) {
  const std::string movie = theoraMovie();
  constexpr size_t kOgg = 44 + 1001;
  const uint64_t before = gpuTextureBudgetInUse();
  for (const int size : {304, 4096}) {
    const std::string ogv = withTheoraFrameSize(movie.substr(kOgg), size, size);
    ASSERT_FALSE(ogv.empty());
    std::ofstream(dir_ + "m.thor", std::ios::binary) << movie.substr(0, kOgg) + ogv;
    for (const int kind : {0, 2}) {
      if (!g_theoraLib.module) loadPlugin();
      std::strcpy(slot_.sourceName, "m.thor");
      SpriteMovie& m = spriteMovieEntry(kTheoraSprite);
      m.spriteNumber = kTheoraSprite;
      m.kind = kind;
      ASSERT_EQ(readMovieHeader(kTheoraSprite, "m.thor", nullptr, nullptr, nullptr), 1) << log();
      const uint64_t taken = gpuTextureBudgetInUse() - before;
      const uint64_t decoder = uint64_t(size) * size * kTheoraDecoderBytesPerPixel;
      EXPECT_GE(taken, decoder) << size << " kind " << m.kind;
      EXPECT_LT(taken, decoder + 2 * 320 * 224 * 4 + (kind == 0 ? 2 : 1) * movie.size()) << size << " kind " << m.kind;
      removeAllSpriteMovies();
      EXPECT_EQ(gpuTextureBudgetInUse(), before);
    }
  }
  // A page of data before the first page of the stream: the header is not where streams
  // begin, so the movie is counted at the largest frame the plug-in takes, until the loaded
  // decoder gives its own.
  const std::string ogv = movie.substr(kOgg);
  auto pageEnd = [&ogv](size_t at) {
    size_t body = 0;
    for (size_t i = 0; i < static_cast<uint8_t>(ogv[at + 26]); ++i) body += static_cast<uint8_t>(ogv[at + 27 + i]);
    return at + 27 + static_cast<uint8_t>(ogv[at + 26]) + body;
  };
  const size_t second = pageEnd(0);
  MovieWriteSpec spec = thorSpec();
  spec.theora = ogv.substr(second, pageEnd(second) - second) + ogv;
  std::ofstream(dir_ + "m.thor", std::ios::binary) << writeMovieFile(spec);
  SpriteMovie& m = open("m.thor");
  ASSERT_NE(m.stream.decoder, nullptr) << log() << " in use " << gpuTextureBudgetInUse() - before;
  const uint64_t taken = gpuTextureBudgetInUse() - before;
  EXPECT_LT(taken, uint64_t(304) * 304 * kTheoraDecoderBytesPerPixel + 2 * 320 * 224 * 4 + 2 * movie.size());
  removeAllSpriteMovies();
  EXPECT_EQ(gpuTextureBudgetInUse(), before);
}

// A late frame far from its keyframe takes many packets: a stopping movie's decode ends
// between them, delivering nothing, instead of finishing them all.
TEST_F(TheoraPlugin, AStopEndsADecodeBetweenItsPackets) {
  std::ofstream(dir_ + "m.thor", std::ios::binary) << theoraMovie();
  SpriteMovie& m = open("m.thor");
  ASSERT_NE(m.stream.decoder, nullptr) << log();
  m.state = 2;
  watchMovieStop(m);
  decodeTheoraFrame(m.stream, 1);
  EXPECT_EQ(pixelAt(m, 150, 10), 0xFF0000u);
  m.state = 0;
  decodeTheoraFrame(m.stream, 7);
  EXPECT_EQ(pixelAt(m, 150, 10), 0xFF0000u);  // nothing delivered
  m.state = 2;
  decodeTheoraFrame(m.stream, 7);
  EXPECT_EQ(pixelAt(m, 150, 10), 0xFFFFFFu);
}

}  // namespace
