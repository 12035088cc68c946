// Where a movie's frames go: into the object sp_ani made for them, whatever the sprite's
// slot says while the main thread commits (a worker writes at any moment).
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "graphics/sprite_fixture.h"
#include "sound/movie/sprite_movie.h"

namespace {

class MovieSpriteTarget : public SpriteTest {
 protected:
  void TearDown() override {
    removeAllSpriteMovies();
    SpriteTest::TearDown();
  }
  // The first texel of an object's texture.
  static uint32_t firstTexel(const Sprite* s) {
    GpuLockedRect locked{};
    if (!s || gpuLockRect(s->textures[0], 0, &locked, nullptr, 0) != kGpuOk) return 0xDEAD;
    const uint32_t texel = *static_cast<const uint32_t*>(locked.bits);
    gpuUnlockRect(s->textures[0], 0);
    return texel;
  }
  static void writeFrame(SpriteMovie& m, uint32_t colour) {
    const std::vector<uint32_t> frame(8 * 8, colour);
    writeFrameToSprite(m, frame.data(), 8, 8);
  }
};

TEST_F(MovieSpriteTarget, FramesGoToTheMovieObjectThroughTheCommitsSwap) {
  constexpr int n = 3;
  ASSERT_TRUE(load(n, 8, 8));  // a still picture, shown
  commitSprite(n, g_spriteSlots[n]);
  Sprite* still = frontSprite(n);
  const uint32_t stillTexel = firstTexel(still);
  // As sp_ani leaves it: the movie's object attached in the back, the swap pending.
  Sprite** back = &backSprite(n);
  ASSERT_TRUE(createSpriteTexture(back, 8, 8, 2));
  Sprite* movieObject = *back;
  attachSprite(back, &frontSprite(n), g_spriteSlots[n], n, 0);
  SpriteMovie& m = spriteMovieEntry(n);
  m.spriteNumber = n;
  m.target.store(movieObject);

  writeFrame(m, 0xFFFF0000u);
  EXPECT_EQ(firstTexel(movieObject), 0xFFFF0000u);
  // Halfway through the commit (the pending bits cleared, the pair not yet swapped) the
  // slot names the still picture's object as the one shown.
  SpriteSlot& slot = g_spriteSlots[n];
  const uint32_t pending = slot.pending;
  slot.pending = 0;
  writeFrame(m, 0xFF00FF00u);
  EXPECT_EQ(firstTexel(movieObject), 0xFF00FF00u);
  EXPECT_EQ(firstTexel(still), stillTexel);
  slot.pending = pending;
  commitSprite(n, slot);
  ASSERT_EQ(frontSprite(n), movieObject);
  writeFrame(m, 0xFF0000FFu);
  EXPECT_EQ(firstTexel(movieObject), 0xFF0000FFu);
}

// A worker writing a frame whose copy cannot be made (no memory for it): the failure is
// reported on the worker's thread and ends that worker alone; the process, the main thread's
// own writes and other movies go on.
int g_framesWritten = 0;
void twoFramesWorker(SpriteMovie* m) {
  const std::vector<uint32_t> frame(8 * 8, 0xFF123456u);
  for (int i = 0; i < 2; ++i) {
    writeFrameToSprite(*m, frame.data(), 8, 8);
    ++g_framesWritten;
  }
  endMovieWorker(*m);
}

TEST_F(MovieSpriteTarget, AFrameCopyThatCannotBeMadeStopsItsMovieAlone) {
  constexpr int n = 4;
  Sprite* object = nullptr;
  ASSERT_TRUE(createSpriteTexture(&object, 8, 8, 2));
  SpriteMovie& m = spriteMovieEntry(n);
  m.spriteNumber = n;
  m.target.store(object);
  m.state = 2;
  g_framesWritten = 0;
  gpuInjectFault(kGpuFaultCpuCopy, kGpuOutOfMemory, 0, 1);
  std::thread worker(runMovieWorker, twoFramesWorker, &m);
  worker.join();
  gpuClearFaults();
  EXPECT_EQ(g_framesWritten, 0);
  EXPECT_EQ(m.state.load(), -1);
  const std::string text = report();
  const std::string line = "4: no memory for the movie's next frame: the movie stops";
  EXPECT_NE(text.find(line), std::string::npos) << text;
  EXPECT_EQ(text.find(line), text.rfind(line)) << text;
  writeFrame(m, 0xFF00FF00u);  // the copy is made at the next write
  EXPECT_EQ(firstTexel(object), 0xFF00FF00u);
  m.target.store(nullptr);
  destroySprite(&object);
}

}  // namespace
