// A fresh temporary folder as game and data folder for the archive and data-file tests,
// with whole-file helpers.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "runtime/paths.h"
#include "script/archive/archive.h"

inline std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void spit(const std::string& path, const std::string& data) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << data;
}

// dir_ ("/"-terminated) is the game and the data folder; the data index starts empty and
// no archive is open. Standard error is captured: headless message boxes print there.
class GameFolderTest : public testing::Test {
 protected:
  explicit GameFolderTest(const char* prefix) : prefix_(prefix) {}
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::string tmpl = testing::TempDir() + prefix_ + "_XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl.data()));
    dir_ = tmpl + "/";
    std::snprintf(g_gameFolder, sizeof g_gameFolder, "%s", dir_.c_str());
    std::snprintf(g_dataFolder, sizeof g_dataFolder, "%s", dir_.c_str());
    g_dataFileIndex.clear();
    g_archivesPresent = false;
    testing::internal::CaptureStderr();
  }
  void TearDown() override {
    testing::internal::GetCapturedStderr();
    g_dataFileIndex.clear();
    g_archivesPresent = false;
    g_gameFolder[0] = g_dataFolder[0] = 0;
    std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  std::string log() const { return slurp(dir_ + "Information.txt"); }
  std::string dir_;

 private:
  std::string prefix_;
};
