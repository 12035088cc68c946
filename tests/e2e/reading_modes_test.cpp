// Reading modes through the engine binary: a fast-forward ended by stopMode continues at
// "load_lb" and leaves the notice of its end for the next input wait; fileJump's mode bits
// and its report of bad arguments.
#include <gtest/gtest.h>

#include <string>

#include "game_fixture.h"

namespace {

TEST(ReadingModesEndToEnd, StopModeEndsAJumpInLoadLabel) {
  GameRun run = runScript(
      "screen 320, 240, 320, 2\n"
      "setJump\n"
      "getMode %0\nprint \"jump \", %0, \"|\"\n"
      "stopMode\n"
      "print \"not reached|\"\n"
      "end\n"
      "*load_lb\n"
      "getMode %0\nprint \"load_lb \", %0, \"|\"\n"
      "eventWait %1, %2, %3\nprint %1, \" \", %2, \" \", %3, \"|\"\n"
      "fileJump \"script/1.txt\", 7\n"
      "getMode %0\nprint \"file \", %0, \"|\"\n"
      "fileJump \"\", 7\n"
      "end\n");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "jump 16|load_lb 0|257 4 0|file 72|") << run.err;
  EXPECT_TRUE(contains(fromCp932(run.log), "ファイルか行数が不正です")) << fromCp932(run.log);
}

}  // namespace
