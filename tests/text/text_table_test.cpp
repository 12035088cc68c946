// Text tables and getMessStr: line ends, fields, repeated ids, a last line without a line
// break, a missing id, and the cut at the backlog entry's fields.
#include <gtest/gtest.h>

#include <string>

#include "script/command_fixture.h"
#include "text/backlog.h"
#include "text/text_table.h"
#include "text_fixture.h"

namespace {

// ASCII (and \u escapes below 0x10000) as UTF-16 little-endian bytes.
std::string u16(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) {
    out += static_cast<char>(c & 0xFF);
    out += static_cast<char>(c >> 8);
  }
  return out;
}

TEST(TextTableTest, LinesFieldsAndIds) {
  const struct {
    const char* what;
    std::u16string file;
    int32_t id;
    std::u16string name, text;
    size_t entries;
  } cases[] = {
      {"CR LF", u"1\tA\tabc\r\n2\tB\tdef\r\n", 2, u"B", u"def", 2},
      {"CR alone and LF alone", u"1\tA\tabc\r2\tB\tdef\n3\tC\tghi\n", 3, u"C", u"ghi", 3},
      {"an empty line between", u"1\tA\tabc\r\n\r\n2\tB\tdef\r\n", 2, u"B", u"def", 3},
      {"no final line break", u"1\tA\tabc\r\n2\tB\tdef", 2, u"B", u"def", 2},
      {"byte-order mark", u"\uFEFF7\tA\tabc\r\n", 7, u"A", u"abc", 1},
      {"a later line wins", u"5\tA\tfirst\r\n5\tB\tsecond\r\n", 5, u"B", u"second", 1},
      {"id only", u"9\r\n", 9, u"", u"", 1},
      {"fourth field ignored", u"4\tN\tT\textra\r\n", 4, u"N", u"T", 1},
      {"surrogate pair kept", u"8\t\xD83D\xDE00\tx\xD83D\xDE00y\n", 8, u"\xD83D\xDE00", u"x\xD83D\xDE00y", 1},
  };
  for (const auto& c : cases) {
    const TextTable table = parseTextTable(u16(c.file));
    EXPECT_EQ(table.size(), c.entries) << c.what;
    const auto it = table.find(c.id);
    ASSERT_NE(it, table.end()) << c.what;
    EXPECT_EQ(it->second.name, u16(c.name)) << c.what;
    EXPECT_EQ(it->second.text, u16(c.text)) << c.what;
  }
  // An odd trailing byte and an empty file give what the whole units say.
  EXPECT_EQ(parseTextTable(u16(u"3\tA\tb") + "x").at(3).text, u16(u"b"));
  EXPECT_TRUE(parseTextTable("").empty());
}

class GetMessStrTest : public TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    clearBacklog();
    g_currentReadState = nullptr;
  }
  void TearDown() override {
    clearBacklog();
    TextTest::TearDown();
  }
  std::string table(const std::string& name, const std::string& bytes) {
    const std::string path = dir_ + name;
    writeAll(path, bytes);
    return path;
  }
};

TEST_F(GetMessStrTest, CopiesNameAndTextIntoTheCurrentEntry) {
  const std::string path = table("t1.txt", u16(u"1\tAlice\tHello\r\n2\t\tNobody\r\n3\tBob\tLast"));
  runCommand("getMessStr", "\"" + path + "\", 3");
  EXPECT_EQ(std::string(g_logName[0], 6), u16(u"Bob"));
  EXPECT_EQ(g_logNameLength, 6);
  EXPECT_EQ(std::string(g_logText[0], 10), u16(u"Last") + std::string(2, '\0'));
  EXPECT_EQ(g_logTextPos, 8);
  // A missing id empties both fields.
  runCommand("getMessStr", "\"" + path + "\", 77");
  EXPECT_EQ(g_logNameLength, 0);
  EXPECT_EQ(g_logTextPos, 0);
  EXPECT_EQ(g_logText[0][0], 0);
  EXPECT_EQ(g_logText[0][1], 0);
  EXPECT_EQ(g_logName[0][0], 0);
}

TEST_F(GetMessStrTest, LongFieldsAreCutOnACharacterBoundary) {
  // 510 units then a surrogate pair that would end at byte 1024: the pair is left out.
  std::u16string text(510, u'x');
  text += u"\xD83D\xDE00tail";
  std::u16string name(200, u'n');
  const std::string path = table("t2.txt", u16(u"1\t" + name + u"\t" + text + u"\r\n"));
  runCommand("getMessStr", "\"" + path + "\", 1");
  EXPECT_EQ(g_logTextPos, 1020);
  EXPECT_EQ(std::string(g_logText[0], 1022), u16(std::u16string(510, u'x') + u'\0'));
  EXPECT_EQ(g_logNameLength, 254);
  EXPECT_EQ(g_logName[0][254], 0);
  EXPECT_EQ(g_logName[0][255], 0);
}

}  // namespace
