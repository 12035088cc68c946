// The already-read text: one line per script, a digit per text block.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "persist/already_file.h"
#include "runtime/convert.h"
#include "runtime/paths.h"
#include "script/core/script_loader.h"

namespace {

class AlreadyFileTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_.swap(g_loadedScripts);
    g_loadedScripts[0x123456789ull] = {{1, 1}, {5, 0}, {9, 1}};
    g_loadedScripts[42] = {{3, 0}, {4, 0}};
    g_loadedScripts[7] = {};
    std::string folder = testing::TempDir() + "already_XXXXXX";
    ASSERT_TRUE(mkdtemp(folder.data()));
    folder_ = folder + "/";
    std::snprintf(g_dataFolder, sizeof g_dataFolder, "%s", folder_.c_str());
    testing::internal::CaptureStderr();
  }
  void TearDown() override {
    testing::internal::GetCapturedStderr();
    saved_.swap(g_loadedScripts);
    g_dataFolder[0] = 0;
    std::filesystem::remove_all(folder_);
  }
  std::string folder_;
  void apply(const std::string& text) { applyAlreadyText(text.data(), text.size()); }
  std::string logged() const {
    std::ifstream in(folder_ + "Information.txt", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static std::string line(uint64_t key, const std::string& digits) { return "S" + ulltos32(key) + "=" + digits + "\n"; }
  boost::unordered_flat_map<uint64_t, ReadBlockMap> saved_;
};

TEST_F(AlreadyFileTest, WrittenTextReadsBackEveryFlag) {
  const std::string text = buildAlreadyText();
  EXPECT_NE(text.find(line(0x123456789ull, "101")), std::string::npos);
  EXPECT_NE(text.find(line(42, "00")), std::string::npos);
  EXPECT_NE(text.find(line(7, "")), std::string::npos);
  EXPECT_EQ(text.size(), line(0x123456789ull, "101").size() + line(42, "00").size() + line(7, "").size());

  auto flipped = g_loadedScripts;
  for (auto& [key, blocks] : g_loadedScripts)
    for (auto& [first, flag] : blocks) flag ^= 1;
  apply(text);
  EXPECT_EQ(g_loadedScripts, flipped);
}

TEST_F(AlreadyFileTest, DigitRunsShorterOrLongerThanTheBlocks) {
  apply(line(0x123456789ull, "0") + line(42, "11111"));
  EXPECT_EQ(g_loadedScripts[0x123456789ull], (ReadBlockMap{{1, 0}, {5, 0}, {9, 1}}));  // the rest as it was
  EXPECT_EQ(g_loadedScripts[42], (ReadBlockMap{{3, 1}, {4, 1}}));                      // surplus skipped
}

TEST_F(AlreadyFileTest, UnknownScriptIsReportedOnceAndTheRestRead) {
  apply(line(999, "1") + line(42, "11"));
  EXPECT_EQ(g_loadedScripts[42], (ReadBlockMap{{3, 1}, {4, 1}}));
  // "V7" is 999 in base 32; the text follows in Shift-JIS.
  const std::string log = logged();
  EXPECT_EQ(log.rfind("V7 \x82\xaa\x91\xb6\x8d\xdd", 0), 0u);
  EXPECT_EQ(log.find("V7", 1), std::string::npos);
}

TEST_F(AlreadyFileTest, ManyUnknownLinesMakeOneReportWithTheirCount) {
  std::string text;
  for (int i = 0; i < 1000000; ++i) text += line(999, "1");
  apply(text + line(42, "11"));
  EXPECT_EQ(g_loadedScripts[42], (ReadBlockMap{{3, 1}, {4, 1}}));
  const std::string log = logged();
  EXPECT_EQ(log.rfind("V7 \x82\xaa\x91\xb6\x8d\xdd", 0), 0u);
  EXPECT_NE(log.find("(already.dat: 1000000 "), std::string::npos);
  EXPECT_EQ(log.find("V7", 1), std::string::npos);
}

TEST_F(AlreadyFileTest, TrailByteEqualsDoesNotEndTheKey) {
  // "\x81=" is one double-byte character, so the key runs to the second "=" and names
  // no script; the line for 42 after it is still read.
  apply("S1\x81=2=1\n" + line(42, "10"));
  EXPECT_EQ(g_loadedScripts[42], (ReadBlockMap{{3, 1}, {4, 0}}));
  EXPECT_EQ(g_loadedScripts[7], ReadBlockMap{});
}

TEST_F(AlreadyFileTest, FlagsThatAreNoDigitKeepTheirValueAndAreReportedOnce) {
  // "!" and "-" are no flags: their blocks keep their values, the other digits of the line
  // keep their places, and the written text is sound again.
  apply(line(0x123456789ull, "!00") + line(42, "-1") + line(7, "x"));
  EXPECT_EQ(g_loadedScripts[0x123456789ull], (ReadBlockMap{{1, 1}, {5, 0}, {9, 0}}));
  EXPECT_EQ(g_loadedScripts[42], (ReadBlockMap{{3, 0}, {4, 1}}));
  const std::string text = buildAlreadyText();
  EXPECT_NE(text.find(line(0x123456789ull, "100")), std::string::npos);
  EXPECT_NE(text.find(line(42, "01")), std::string::npos);
  // One report naming the first damaged line's key and the count; "x" is a surplus byte of
  // a script without blocks, passed over.
  const std::string log = logged();
  EXPECT_EQ(log.rfind(ulltos32(0x123456789ull) + " \x82\xcc\x8a\xf9\x93\xc7", 0), 0u) << log;
  EXPECT_NE(log.find("(already.dat: 2 "), std::string::npos) << log;
  EXPECT_EQ(log.find("\r\n"), log.size() - 2);
}

}  // namespace
