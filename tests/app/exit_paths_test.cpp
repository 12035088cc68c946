// The run's out-of-memory exit with a movie worker running: the worker ends first, and the
// process exits with the run's own status instead of aborting on a worker thread that the
// exit's destructors find still running. (The engine binary's ways out, under an
// address-space limit, are in tests/e2e/movie_test.cpp; the address checker cannot run
// under one, so this is the case its build checks.)
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <thread>

#include "app/startup.h"
#include "script/game_folder_fixture.h"
#include "sound/movie/sprite_movie.h"

namespace {

// A worker that decodes until it is asked to stop.
void busyWorker(SpriteMovie* m) {
  while (m->state.load() != 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  endMovieWorker(*m);
}

TEST(ExitPaths, OutOfMemoryWithAMoviePlayingExitsWithItsOwnStatus) {
  // The report goes to the data folder's log (a death test captures standard error itself).
  std::string dir = testing::TempDir() + "exitpaths_XXXXXX";
  ASSERT_TRUE(mkdtemp(dir.data()));
  dir += "/";
  std::snprintf(g_dataFolder, sizeof g_dataFolder, "%s", dir.c_str());
  EXPECT_EXIT(
      {
        SpriteMovie& m = spriteMovieEntry(3);
        m.spriteNumber = 3;
        m.state = 2;
        m.thread = std::thread(runMovieWorker, busyWorker, &m);
        std::exit(runReportingOutOfMemory([]() -> int { throw std::bad_alloc(); }) ? 0 : 1);
      },
      testing::ExitedWithCode(1), "");
  const std::string log = slurp(dir + "Information.txt");
  EXPECT_NE(log.find("\x83\x81\x83\x82\x83\x8A"), std::string::npos) << log;  // "メモリ", reported
  g_dataFolder[0] = 0;
  std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
