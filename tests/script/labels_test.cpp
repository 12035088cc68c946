// Label scan: label names, message blocks and bad labels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/convert.h"
#include "runtime/crc.h"
#include "runtime/paths.h"
#include "script/script_internals.h"
#include "script/core/script_cp932.h"

namespace {

constexpr uint64_t kKey = 0x1234567890ABCDEFull;

std::vector<ScriptLine> tokenizeText(const std::string& text) {
  std::vector<ScriptLine> lines;
  tokenizeScriptText(text.data(), static_cast<int>(text.size()), lines);
  return lines;
}

class Labels : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/labels_test_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    std::snprintf(g_dataFolder, sizeof g_dataFolder, "%s/", pattern);  // the log goes here
  }
  void TearDown() override {
    g_dataFolder[0] = 0;
    std::filesystem::remove_all(folder_);
  }
  int scan(const std::string& text) {
    labels_.clear();
    names_.clear();
    blocks_.clear();
    return scanLabels(kKey, tokenizeText(text), labels_, names_, blocks_);
  }
  const LabelEntry* label(const char* name) {
    auto it = labels_.find(crc32_hash(name));
    return it == labels_.end() ? nullptr : &it->second;
  }
  std::string log() {
    std::ifstream in(folder_ + "/Information.txt", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::string folder_;
  LabelMap labels_;
  ScriptNameMap names_;
  ReadBlockMap blocks_;
};

TEST_F(Labels, NamesEndAtBlankSlashOrColon) {
  ASSERT_EQ(scan("*start\n*second rest of line\n*third/comment\n*fourth:x\n*fifth\tx\n*\x82\xa0.@_9\n"), 1);
  const char* names[] = {"start", "second", "third", "fourth", "fifth", "\x82\xa0.@_9"};
  for (int i = 0; i < 6; ++i) {
    const LabelEntry* e = label(names[i]);
    ASSERT_NE(e, nullptr) << names[i];
    EXPECT_EQ(e->name, names[i]);
    EXPECT_EQ(e->scriptKey, kKey);
    EXPECT_EQ(e->line, i);
  }
  EXPECT_TRUE(blocks_.empty());
  EXPECT_EQ(names_.at(kKey), ulltos32(kKey));
}

TEST_F(Labels, SecondByteOfDoubleByteCharacterIsPartOfTheName) {
  ASSERT_EQ(scan("*a\x81#\n"), 1);  // "#" after a lead byte is a second byte, not an error
  EXPECT_NE(label("a\x81#"), nullptr);
}

TEST_F(Labels, BadLabelIsReportedWithScriptLineAndText) {
  EXPECT_EQ(scan("print 1\n*bad#name x\n"), 0);
  const std::string expected = ulltos32(kKey) + "[2] *bad#name x" + kBadLabelName;
  EXPECT_NE(log().find(expected), std::string::npos) << log();
  // A zero byte is refused too, and shown escaped: the report is not cut at it.
  EXPECT_EQ(scan(std::string("*nul\0label x\n", 13)), 0);
  EXPECT_NE(log().find("[1] *nul\\x00label x" + std::string(kBadLabelName)), std::string::npos) << log();
}

TEST_F(Labels, LastDefinitionWins) {
  ASSERT_EQ(scan("*twice\nprint 1\n*twice\n"), 1);
  EXPECT_EQ(label("twice")->line, 2);
}

TEST_F(Labels, MessageBlocksRunToTheNextEmptyLine) {
  // Message text begins with a character that is no ASCII letter (here "「").
  const std::string text =
      "*top\n"
      "\x81\x75" "first message\n"
      "*inside\n"       // follows message text: part of the block, not a label
      "print 1\n"
      "\x81\x75more\n"  // same block: no entry of its own
      "\n"
      "\x81\x75second\n"
      "\n"
      "print 2\n"
      "*after\n";
  ASSERT_EQ(scan(text), 1);
  EXPECT_EQ(blocks_, (ReadBlockMap{{1, 0}, {6, 0}}));
  EXPECT_EQ(label("inside"), nullptr);
  EXPECT_NE(label("top"), nullptr);
  EXPECT_EQ(label("after")->line, 9);
}

}  // namespace
