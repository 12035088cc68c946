// A movie's memory against the texture budget: what each kind and container takes and gives
// back, a movie that does not fit refused in one report, kind 0's frames decoded ahead
// (a repeat shares its picture, freed once on every way the movie goes; past the budget
// each frame is decoded when due), and a frame copy that cannot be made stopping its movie
// alone.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "graphics/sprites/sprites.h"
#include "movie_fixture.h"
#include "platform/clock.h"
#include "platform/gpu.h"
#include "script/game_folder_fixture.h"
#include "sound/movie/movie_memory.h"
#include "sound/movie/movie_save.h"
#include "sound/movie/sprite_movie.h"

namespace {

constexpr int kMovieSprite = 6;

std::vector<int> g_framesShown;
void recordShown(SpriteMovie&, const uint32_t* pixels, int, int) { g_framesShown.push_back(frameNumberOf(pixels[0])); }

size_t countOf(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class MovieMemory : public GameFolderTest {
 protected:
  MovieMemory() : GameFolderTest("moviememory") {}
  void SetUp() override {
    GameFolderTest::SetUp();
    clockUseTestTime(true, 1000);
    g_framesShown.clear();
    g_movieFrameSink = recordShown;
    std::memset(&g_spriteSlots[kMovieSprite], 0, sizeof(SpriteSlot));
    g_sprites[kMovieSprite][0] = allocateSprite();
    g_spriteSlots[kMovieSprite].faceOrKind[0] = kSourceMovie;
    before_ = gpuTextureBudgetInUse();
  }
  void TearDown() override {
    removeAllSpriteMovies();
    EXPECT_EQ(gpuTextureBudgetInUse(), before_) << "all given back";
    gpuSetTextureBudget(0);
    destroySprite(&g_sprites[kMovieSprite][0]);
    std::memset(&g_spriteSlots[kMovieSprite], 0, sizeof(SpriteSlot));
    g_movieFrameSink = writeFrameToSprite;
    clockUseTestTime(false);
    GameFolderTest::TearDown();
  }
  // The entry as sp_ani leaves it before its worker starts; 0 when its header was refused.
  SpriteMovie* movie(const std::string& name, const std::string& bytes, int kind, int repeat) {
    std::ofstream(dir_ + name, std::ios::binary) << bytes;
    std::strcpy(g_spriteSlots[kMovieSprite].sourceName, name.c_str());
    SpriteMovie& m = spriteMovieEntry(kMovieSprite);
    m.spriteNumber = kMovieSprite;
    m.kind = kind;
    m.repeatCount = repeat;
    m.state = 1;
    if (!readMovieHeader(kMovieSprite, name.c_str(), nullptr, nullptr, nullptr)) return nullptr;
    m.startTime = timeGetTime();
    return &m;
  }
  // Waits for the worker to end. The test clock moves only as this thread moves it, as the
  // engine's main thread does: on by a millisecond at a time while the worker waits for a
  // frame not yet due, so that no frame falls late.
  void waitForWorker(const SpriteMovie& m) {
    while (m.state.load() != -1) {
      if (dueFrame(m, timeGetTime()) < m.currentFrame.load())
        clockStepTestTime(1);
      else
        std::this_thread::yield();
    }
  }
  uint64_t before_ = 0;
};

// Each kind and container takes its memory when its header is read and gives it all back
// when it goes; a budget one byte short of the movie and its texture refuses it in one report
// (and keeps nothing), the budget that holds them exactly takes it.
TEST_F(MovieMemory, EveryKindTakesItsMemoryAndGivesItBack) {
  struct Case {
    const char* what;
    const char* name;
    MovieContainer container;
    int kind;
  };
  for (const Case& c : {Case{"MJPG kind 0", "a.mjpg", MovieContainer::Mjpg, 0},
                        Case{"MJPG kind 1", "a.mjpg", MovieContainer::Mjpg, 1},
                        Case{"MJPG kind 2", "a.mjpg", MovieContainer::Mjpg, 2},
                        Case{"AVI kind 1", "b.avi", MovieContainer::Avi, 1},
                        Case{"AVI kind 2", "b.avi", MovieContainer::Avi, 2}}) {
    const std::string file = numberedMovie(4, 1000, c.container);
    ASSERT_NE(movie(c.name, file, c.kind, 0), nullptr) << c.what;
    const uint64_t taken = gpuTextureBudgetInUse() - before_;
    EXPECT_GE(taken, 2u * 8 * 8 * 4) << c.what;  // two frames at least
    removeSpriteMovie(kMovieSprite);
    EXPECT_EQ(gpuTextureBudgetInUse(), before_) << c.what;
    const uint64_t texture = 2 * 8 * 8 * 4;  // the sprite's managed texture and its copy
    gpuSetTextureBudget(before_ + taken + texture - 1);
    EXPECT_EQ(movie(c.name, file, c.kind, 0), nullptr) << c.what;
    EXPECT_EQ(gpuTextureBudgetInUse(), before_) << c.what;
    EXPECT_EQ(countOf(log(), "more than the texture budget holds"), 1u) << c.what << log();
    removeSpriteMovie(kMovieSprite);
    gpuSetTextureBudget(before_ + taken + texture);
    EXPECT_NE(movie(c.name, file, c.kind, 0), nullptr) << c.what << log();
    removeSpriteMovie(kMovieSprite);
    gpuSetTextureBudget(0);
    std::remove((dir_ + "Information.txt").c_str());
  }
}

// One 4096 x 4096 picture and 19 chunks that repeat it, decoded ahead: one picture held
// (64 MiB, not 20 of them), every frame showing it, each image freed once as the last
// pass shows it and when the movie goes.
TEST_F(MovieMemory, RepeatedFramesDecodedAheadShareOnePicture) {
  MovieWriteSpec spec;
  spec.width = spec.height = 4096;
  spec.duration = 2000;
  spec.frames.push_back(solidFrame(numberedColour(2), 4096, 4096, true));
  spec.frames.resize(20);  // empty frames repeat the one before
  SpriteMovie* m = movie("r.mjpg", writeMovieFile(spec), 0, 1);
  ASSERT_NE(m, nullptr) << log();
  const uint64_t held = gpuTextureBudgetInUse();
  startMovieThread(*m);
  waitForWorker(*m);
  EXPECT_FALSE(m->onDemand);
  EXPECT_EQ(gpuTextureBudgetInUse() - held, uint64_t(4096) * 4096 * 4);
  ASSERT_NE(m->frames[0].load(), nullptr);
  for (uint32_t i = 1; i < 20; ++i) EXPECT_EQ(m->frames[i].load(), m->frames[0].load()) << i;
  // The last pass: every update shows the next frame and frees what no later frame holds.
  for (uint32_t k = 0; k < 12; ++k) advanceSpriteMovies(m->startTime.load() + 2000 * k / 20);
  EXPECT_EQ(g_framesShown, std::vector<int>(12, 2));
  removeSpriteMovie(kMovieSprite);
}

// A decoder's thread that has decoded every frame but ends only when told (or stopped).
std::atomic<bool> g_decoderMayEnd{false};
void decoderEndingWhenTold(SpriteMovie* m) {
  while (!g_decoderMayEnd.load() && m->state.load() != 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  endMovieWorker(*m);
}

// Movies whose first picture is held by the frames after it (a title, then video), on every
// way a movie goes, with its decoder ending after each frame of the first pass in turn: the
// frames shown before that are kept for a later pass, those after are freed as they are
// shown on the last pass unless a later frame still holds their picture. Each picture is
// freed once (the sanitizer build sees any other) and the budget gets back all it gave.
TEST_F(MovieMemory, APictureRepeatedByLaterFramesIsFreedOnceOnEveryPath) {
  struct Shape {
    const char* what;
    std::vector<int> pictures;  // per frame; the same as the frame before: a repeat
  };
  std::vector<int> title(10, 0);
  for (int i = 1; i <= 30; ++i) title.push_back(i % 12);
  const Shape shapes[] = {{"held title, then one frame", {0, 0, 1}}, {"title, 9 repeats, 30 frames", title}};
  enum Path { kOnce, kLooped, kDeleted, kReplaced, kSavedAndLoaded };
  const char* const pathNames[] = {"played once", "looped", "deleted", "replaced", "saved and loaded"};
  for (const Shape& shape : shapes) {
    MovieWriteSpec spec;
    spec.width = spec.height = 8;
    const uint32_t frames = static_cast<uint32_t>(shape.pictures.size());
    spec.duration = 100 * frames;
    for (uint32_t i = 0; i < frames; ++i) {
      const bool repeat = i > 0 && shape.pictures[i] == shape.pictures[i - 1];
      spec.frames.push_back(repeat ? std::string() : solidFrame(numberedColour(shape.pictures[i])));
    }
    const std::string file = writeMovieFile(spec);
    for (const Path path : {kOnce, kLooped, kDeleted, kReplaced, kSavedAndLoaded}) {
      for (uint32_t endAfter = 0; endAfter <= frames; ++endAfter) {
        const std::string what = std::string(shape.what) + ", " + pathNames[path] + ", decoder ending after frame " +
                                 std::to_string(endAfter);
        g_framesShown.clear();
        SpriteMovie* m = movie("s.mjpg", file, 0, path == kLooped ? 2 : 1);
        ASSERT_NE(m, nullptr) << what << log();
        chooseFramesAhead(*m);
        bufferThread0(m);  // every frame decoded ahead, on this thread
        ASSERT_FALSE(m->onDemand) << what;
        m->state = 2;
        m->release = kReleaseByMain;
        g_decoderMayEnd = false;
        m->thread = std::thread(decoderEndingWhenTold, m);
        auto playPass = [&](bool first) {
          const uint32_t start = m->startTime.load();
          for (uint32_t i = 0; i < frames; ++i) {
            advanceSpriteMovies(start + spec.duration * i / frames);
            if (first && i == endAfter) {
              g_decoderMayEnd = true;
              waitForWorker(*m);
            }
          }
        };
        std::vector<int> expected = shape.pictures;
        playPass(true);
        if (path == kLooped) {
          advanceSpriteMovies(m->startTime.load() + spec.duration);  // the pass ends, the last begins
          playPass(false);
          expected.insert(expected.end(), shape.pictures.begin(), shape.pictures.end());
        }
        if (path == kOnce || path == kLooped) {
          advanceSpriteMovies(m->startTime.load() + spec.duration);  // the last pass ends the movie
        } else if (path == kReplaced) {
          stopMovie(*m);  // what sp_ani does to the movie it replaces
          ASSERT_NE(movie("s.mjpg", file, 0, 1), nullptr) << what << log();
        } else if (path == kSavedAndLoaded) {
          std::string line;
          appendMovieSaveLines(line);
          int32_t values[6] = {};
          const char* at = line.c_str() + line.find('=');
          for (int32_t& v : values) v = static_cast<int32_t>(std::strtol(at + 1, const_cast<char**>(&at), 10));
          const SpriteSlot& slot = g_spriteSlots[kMovieSprite];
          ASSERT_TRUE(restoreMovieEntry(kMovieSprite, slot, values, 6, nullptr, nullptr, nullptr)) << what << line;
          m = findSpriteMovie(kMovieSprite);
          m->startTime = timeGetTime();
          startMovieThread(*m);
          waitForWorker(*m);
          playPass(false);
          advanceSpriteMovies(m->startTime.load() + spec.duration);
          expected.insert(expected.end(), shape.pictures.begin(), shape.pictures.end());
        }
        removeSpriteMovie(kMovieSprite);
        EXPECT_EQ(g_framesShown, expected) << what;
        EXPECT_EQ(gpuTextureBudgetInUse(), before_) << what;
      }
    }
  }
  EXPECT_EQ(log(), "");
}

// Frames decoded ahead that the budget cannot hold: the movie decodes each frame when due
// as kind 1 does, with one report, and its per-frame step leaves the frames to the worker;
// a save still names kind 0.
TEST_F(MovieMemory, FramesAheadPastTheBudgetAreDecodedWhenDue) {
  SpriteMovie* m = movie("n.mjpg", numberedMovie(10, 1000), 0, 1);
  ASSERT_NE(m, nullptr);
  gpuSetTextureBudget(gpuTextureBudgetInUse() + 10 * 8 * 8 * 4 - 1);
  startMovieThread(*m);
  EXPECT_TRUE(m->onDemand);
  waitForWorker(*m);
  EXPECT_EQ(g_framesShown, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  advanceSpriteMovies(m->startTime.load() + 500);
  EXPECT_EQ(g_framesShown.size(), 10u);
  EXPECT_EQ(countOf(log(), "10 frames decoded ahead would take 1 MiB, past the texture budget"), 1u) << log();
  EXPECT_EQ(m->kind, 0);
}

}  // namespace
