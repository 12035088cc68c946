// Movie timing on the test clock: the due frame, passes and repeats of the per-frame
// step, kind 0's one frame per update and EffectSkip, the workers' late-frame skipping,
// the loose-file worker over each chunk layout, a stop while waiting for the start, and
// the header reports.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <thread>
#include <vector>

#include "graphics/sprites/sprites.h"
#include "movie_fixture.h"
#include "settings/settings.h"
#include "platform/clock.h"
#include "runtime/dbcs.h"
#include "script/game_folder_fixture.h"
#include "sound/movie/movie_messages.h"
#include "sound/movie/movie_save.h"
#include "sound/movie/sprite_movie.h"

namespace {

constexpr int kSprite = 5;

// What the frame sink saw: the frame number and the clock.
std::vector<std::pair<int, uint32_t>> g_shown;
void recordFrame(SpriteMovie&, const uint32_t* pixels, int, int) {
  g_shown.emplace_back(frameNumberOf(pixels[0]), timeGetTime());
}
uint32_t g_slowDraw = 0;  // test clock ms every shown frame costs
void recordSlowly(SpriteMovie& m, const uint32_t* p, int w, int h) {
  recordFrame(m, p, w, h);
  clockStepTestTime(g_slowDraw);
}
std::vector<int> shownNumbers() {
  std::vector<int> out;
  for (const auto& s : g_shown) out.push_back(s.first);
  return out;
}

class MoviePlayback : public GameFolderTest {
 protected:
  MoviePlayback() : GameFolderTest("movie") {}
  void SetUp() override {
    GameFolderTest::SetUp();
    clockUseTestTime(true, 1000);
    g_shown.clear();
    g_slowDraw = 0;
    g_movieFrameSink = recordFrame;
    g_effectSkip = 0;
    std::memset(&g_spriteSlots[kSprite], 0, sizeof(SpriteSlot));
    g_sprites[kSprite][0] = allocateSprite();
    std::strcpy(g_spriteSlots[kSprite].sourceName, "m.mjpg");
    g_spriteSlots[kSprite].faceOrKind[0] = kSourceMovie;
  }
  void TearDown() override {
    removeAllSpriteMovies();
    destroySprite(&g_sprites[kSprite][0]);
    std::memset(&g_spriteSlots[kSprite], 0, sizeof(SpriteSlot));
    g_movieFrameSink = writeFrameToSprite;
    g_effectSkip = 0;
    clockUseTestTime(false);
    GameFolderTest::TearDown();
  }
  void addFile(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ + name, std::ios::binary) << bytes;
  }
  // An entry for the sprite as sp_ani leaves it before its worker starts.
  SpriteMovie& movieFrom(const std::string& bytes, int kind, int repeat, const char* name = "m.mjpg") {
    addFile(name, bytes);
    std::strcpy(g_spriteSlots[kSprite].sourceName, name);
    SpriteMovie& m = spriteMovieEntry(kSprite);
    m.spriteNumber = kSprite;
    m.kind = kind;
    m.repeatCount = repeat;
    m.state = 1;
    EXPECT_EQ(readMovieHeader(kSprite, name, nullptr, nullptr, nullptr), 1) << log();
    m.startTime = timeGetTime();
    return m;
  }
};

TEST_F(MoviePlayback, DueFrameFollowsTheClock) {
  SpriteMovie m;
  m.frameCount = 300;
  m.duration = 10000;
  m.startTime = 2000;
  EXPECT_EQ(dueFrame(m, 7000), 150u);
  EXPECT_EQ(dueFrame(m, 1999), 0u);  // before the start
  EXPECT_EQ(dueFrame(m, 2000 + 9999), 299u);
  m.startTime = 0xFFFFF000u;  // across the clock's wrap
  EXPECT_EQ(dueFrame(m, 0xFFFFF000u + 5000), 150u);
}

TEST_F(MoviePlayback, PassesRestartUntilTheRepeatsAreDone) {
  struct Case {
    int repeat;
    int passesBeforeDelete;  // -1: never
  };
  for (const Case c : {Case{0, -1}, Case{1, 1}, Case{2, 2}, Case{3, 3}}) {
    SpriteMovie& m = movieFrom(numberedMovie(4, 1000), 1, c.repeat);
    m.state = 2;
    g_spriteSlots[kSprite].pending = 0;
    int passes = 0;
    for (; passes < 5 && !(g_spriteSlots[kSprite].pending & kPendingDelete); ++passes) {
      m.currentFrame = 3;
      clockStepTestTime(1000);
      advanceSpriteMovies(timeGetTime());
      if (!(g_spriteSlots[kSprite].pending & kPendingDelete)) {
        EXPECT_EQ(m.currentFrame.load(), 0u) << c.repeat;
        EXPECT_EQ(m.startTime.load(), timeGetTime()) << c.repeat;
      }
    }
    EXPECT_EQ(c.passesBeforeDelete < 0 ? 5 : passes, c.passesBeforeDelete < 0 ? 5 : c.passesBeforeDelete)
        << "repeat " << c.repeat;
    EXPECT_EQ((g_spriteSlots[kSprite].pending & kPendingDelete) != 0, c.passesBeforeDelete >= 0);
    removeSpriteMovie(kSprite);
  }
}

TEST_F(MoviePlayback, KindZeroShowsOneFramePerUpdateAndHonoursEffectSkip) {
  SpriteMovie& m = movieFrom(numberedMovie(10, 10000), 0, 0);
  m.startTime = timeGetTime();
  bufferThread0(&m);  // decodes every frame ahead, here on the test's thread
  ASSERT_EQ(m.state.load(), -1);
  ASSERT_EQ(m.fileData, nullptr);
  // A slow drawing loop: every update is late, yet each shows only the next frame.
  const uint32_t t = m.startTime + 5000;
  for (int k = 0; k < 3; ++k) advanceSpriteMovies(t + k);
  EXPECT_EQ(shownNumbers(), (std::vector<int>{0, 1, 2}));
  // EffectSkip bit 1 keeps a plain sprite's frames off it (they still advance); bit 2
  // is for window-layer sprites only.
  g_effectSkip = 1;
  advanceSpriteMovies(t + 3);
  EXPECT_EQ(g_shown.size(), 3u);
  EXPECT_EQ(m.currentFrame.load(), 4u);
  g_effectSkip = 2;
  advanceSpriteMovies(t + 4);
  EXPECT_EQ(shownNumbers().back(), 4);
  g_sprites[kSprite][0]->flags = kSpriteMessageWindow;
  advanceSpriteMovies(t + 5);
  EXPECT_EQ(g_shown.size(), 4u);
  // A frame not yet due is not shown.
  m.currentFrame = 9;
  advanceSpriteMovies(m.startTime + 100);
  EXPECT_EQ(g_shown.size(), 4u);
}

TEST_F(MoviePlayback, WorkersShowDueFramesAndSkipLateOnes) {
  // 10 frames over 1000 ms, one pass, starting 50 ms from now.
  for (const bool slow : {false, true}) {
    g_shown.clear();
    SpriteMovie& m = movieFrom(numberedMovie(10, 1000), 1, 1);
    const uint32_t start = timeGetTime() + 50;
    m.startTime = start;
    g_slowDraw = slow ? 250 : 0;
    g_movieFrameSink = recordSlowly;
    bufferThread1(&m);
    EXPECT_EQ(m.state.load(), -1);
    EXPECT_GE(timeGetTime() - start, 1000u);  // the last pass is waited out
    if (!slow) {
      EXPECT_EQ(shownNumbers(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
      for (const auto& [frame, when] : g_shown) EXPECT_EQ(when, start + frame * 100u) << frame;
    } else {
      // Every shown frame costs 250 ms: the frames that fell due meanwhile are skipped.
      EXPECT_EQ(shownNumbers(), (std::vector<int>{0, 2, 5, 7}));
    }
    removeSpriteMovie(kSprite);
  }
}

TEST_F(MoviePlayback, FileWorkerReadsEveryChunkLayout) {
  MovieWriteSpec spec;
  spec.width = spec.height = 8;
  spec.duration = 500;
  spec.rate = 10;
  std::vector<std::string> png, jpeg;
  for (int i = 0; i < 5; ++i) {
    png.push_back(i == 2 ? std::string() : solidFrame(numberedColour(i)));  // frame 2 repeats frame 1
    jpeg.push_back(i == 2 ? std::string() : solidFrame(numberedColour(i), 8, 8, true));
  }
  struct Case {
    const char* what;
    MovieContainer container;
    bool longChunks;
    const char* name;
  };
  for (const Case c : {Case{"MJPG", MovieContainer::Mjpg, false, "a.mjpg"},
                       Case{"MJPG, 12-byte heads", MovieContainer::Mjpg, true, "b.mjpg"},
                       Case{"AVI", MovieContainer::Avi, false, "c.avi"}}) {
    spec.container = c.container;
    spec.longChunks = c.longChunks;
    spec.frames = c.longChunks ? jpeg : png;  // the 12-byte form is told by a JPEG's first bytes
    for (const int kind : {1, 2}) {
      g_shown.clear();
      SpriteMovie& m = movieFrom(writeMovieFile(spec), kind, 1, c.name);
      g_movieThreadProcs[kind](&m);
      EXPECT_EQ(m.state.load(), -1) << c.what;
      EXPECT_EQ(shownNumbers(), (std::vector<int>{0, 1, 3, 4})) << c.what << " kind " << kind << "\n" << log();
      removeSpriteMovie(kSprite);
    }
  }
  EXPECT_EQ(log(), "");
}

TEST_F(MoviePlayback, StopIsHonouredWhileWaitingForTheStart) {
  clockUseTestTime(false);
  SpriteMovie& m = movieFrom(numberedMovie(4, 1000), 1, 0);
  m.startTime = timeGetTime() + 100000;
  startMovieThread(m);
  ASSERT_TRUE(m.thread.joinable());
  // A worker that missed the stop would be given up after the stop's own wait and reported.
  stopMovie(m);
  EXPECT_EQ(m.state.load(), -1);
  EXPECT_FALSE(m.thread.joinable());
  EXPECT_EQ(log(), "");
}

// A worker held inside a frame's decode until the test lets it go. It then uses all a
// worker holds (the file in memory, its frames, the Theora frame image, the sprite object
// through the frame sink) and ends as the workers do.
std::atomic<bool> g_letWorkerGo{false};
void heldWorker(SpriteMovie* movie) {
  SpriteMovie& m = *movie;
  char* data = m.fileData;
  Image* frame = m.frames[0].load();
  Image* theoraFrame = m.stream.frameImage;
  while (!g_letWorkerGo.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  data[0] ^= 1;
  frame->pixels[0] = 1;
  theoraFrame->pixels[0] = 1;
  writeFrameToSprite(m, theoraFrame->pixels, 8, 8);
  endMovieWorker(m);
}

// A worker that outlasts the stop wait is reported and left everything it may still use:
// stopping it again (the pass end, then the sprite's deletion), deleting the sprite
// object and a new movie in the sprite free none of it; the worker frees it all when it ends
// (the leak check sees the rest), and the shutdown's wait then finds no worker left.
TEST_F(MoviePlayback, AnAbandonedWorkerKeepsWhatItUsesUntilItEnds) {
  clockUseTestTime(false);
  g_movieFrameSink = writeFrameToSprite;
  g_letWorkerGo = false;
  SpriteMovie& m = movieFrom(numberedMovie(3, 3000), 1, 2);
  m.frames[0].store(createImage(8, 8, 32));
  m.stream.frameImage = createImage(8, 8, 32);
  Sprite* object = allocateSprite();
  object->cellWidth = object->cellHeight = 8;
  m.target.store(object);
  m.thread = std::thread(heldWorker, &m);
  stopMovie(m);
  EXPECT_TRUE(m.abandoned);
  EXPECT_EQ(m.target.load(), nullptr);
  stopMovie(m);
  removeSpriteMovie(kSprite);
  destroySprite(&object);
  SpriteMovie& next = movieFrom(numberedMovie(3, 3000), 1, 1);
  EXPECT_NE(&next, &m);
  removeSpriteMovie(kSprite);
  EXPECT_FALSE(waitForAbandonedMovies(0));
  g_letWorkerGo = true;
  EXPECT_TRUE(waitForAbandonedMovies(300000));  // a guard only: the worker ends at once, later when loaded
  const std::string text = log();
  const size_t report = text.find(kMovieThreadNotEnded);
  EXPECT_NE(report, std::string::npos) << text;
  EXPECT_EQ(text.find(kMovieThreadNotEnded, report + 1), std::string::npos) << text;  // reported once
}

TEST_F(MoviePlayback, BadHeadersAndChunksAreReported) {
  std::string wrongAvi = numberedMovie(2, 1000, MovieContainer::Avi);
  wrongAvi.replace(196, 4, "DIVX");
  std::string broken = numberedMovie(3, 1000);
  broken.replace(44, 4, "zzzz");  // the first chunk's tag
  struct Case {
    const char* what;
    std::string file;
    const char* expected;  // UTF-8
    int headerResult;
  };
  const Case cases[] = {
      {"AVI of another codec", wrongAvi, "5 非対応のAVI形式が不正です 58564944", 0},
      {"unknown container", "GIF89a" + std::string(100, '\0'), "5 動画形式が不正です 38464947", 0},
      {"empty file", "", "5 動画形式が不正です 0", 0},
  };
  for (const Case& c : cases) {
    std::ofstream(dir_ + "x.bin", std::ios::binary) << c.file;
    SpriteMovie& m = spriteMovieEntry(kSprite);
    m.kind = 1;
    EXPECT_EQ(readMovieHeader(kSprite, "x.bin", nullptr, nullptr, nullptr), c.headerResult) << c.what;
    unsigned int length = static_cast<unsigned int>(log().size());
    std::string text = log();
    char* utf8 = sjis_to_utf8(text.c_str(), &length);
    EXPECT_NE(std::string(utf8, length).find(c.expected), std::string::npos) << c.what << "\n" << std::string(utf8, length);
    freeMemory(utf8);
    std::remove((dir_ + "Information.txt").c_str());
    removeSpriteMovie(kSprite);
  }
  // A chunk with an unknown tag is reported with its offset and ends the pass.
  SpriteMovie& m = movieFrom(broken, 1, 1);
  bufferThread1(&m);
  EXPECT_TRUE(g_shown.empty());
  EXPECT_NE(log().find("5 CHUNK READ ERROR 7A7A7A7A 44"), std::string::npos) << log();
}

}  // namespace

namespace {

TEST_F(MoviePlayback, SaveLineRoundTripsAndItsRestoreStartsAWorker) {
  SpriteMovie& m = movieFrom(numberedMovie(4, 1000), 1, 2);
  m.framesPerSecond = 0;
  std::string text;
  appendMovieSaveLines(text);
  EXPECT_EQ(text, "ImageF5=2,1,4,1000,0,0\n");
  removeAllSpriteMovies();
  // Back from the line's values (what the save reader splits it into).
  const int32_t values[6] = {2, 1, 4, 1000, 0, 0};
  int width = 0, height = 0, kind = -1;
  ASSERT_TRUE(restoreMovieEntry(kSprite, g_spriteSlots[kSprite], values, 6, &width, &height, &kind));
  SpriteMovie* restored = findSpriteMovie(kSprite);
  ASSERT_NE(restored, nullptr);
  EXPECT_EQ(restored->state.load(), 1);
  EXPECT_EQ(restored->repeatCount.load(), 2);
  EXPECT_EQ(width, 8);
  std::string again;
  appendMovieSaveLines(again);
  EXPECT_EQ(again, text);
  restored->startTime = timeGetTime();
  startMovieThread(*restored);
  EXPECT_TRUE(restored->thread.joinable());
  stopMovie(*restored);
  EXPECT_EQ(restored->state.load(), -1);
  // A line whose movie file is gone restores nothing.
  std::strcpy(g_spriteSlots[kSprite].sourceName, "gone.mjpg");
  EXPECT_FALSE(restoreMovieEntry(kSprite, g_spriteSlots[kSprite], values, 6, &width, &height, &kind));
  EXPECT_EQ(findSpriteMovie(kSprite), nullptr);
}

}  // namespace
