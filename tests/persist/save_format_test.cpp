// The save container and its check: where containers are cut, and which damage the check
// refuses before a load tears anything down.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "persist/save_format.h"

namespace {

// Writes n copies of value, each followed by a comma, then a closing "0", so there are n + 1
// values. For example, repeated("-3", 2) is "-3,-3,0", and n = 200 gives 201 values with 200
// commas.
std::string repeated(const std::string& value, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += value + ",";
  return out + "0";
}

// A small state with every fixed-length line a writer makes.
std::string validState() {
  // Each line holds exactly as many values as the check requires; the refusal cases below spoil
  // one value at a time in this text.
  std::string s =
      "ScQ=0, 0,0, 0,0, 0,0, 0,0, 0,0, 0,0, 0,0\n"
      "ScXYWH=0,0,0,0, 0,0,0,0, 0,0,0,0, 0,0,100,100, 0,0,0,0, 0,0,100,100\n"
      "ImageA5_0=120,0,0,0, 0,255,500,0\n"
      "ImageM5_0=0,0,0,0, 0,100,500,0,1\n"
      "ImageS5_0=0,0,0,0, 0,0,500,0,bg2.png\n"
      "Image5=bg.png,,,0,0,0,0,0,0, 0,0,0,0,0,0,0, 0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0, "
      "0,255,1,0,FFFFFF,640,360,320,180,1,1,0,0,0,1,1,0,0,0,0,0, 0,0,0\n"
      "ImageF5=0,4,120,33,0,30\n"
      "Sound1=bgm.ogg,0,100,0,0,0\n"
      "tagBuffer3=Alice\n"
      "msgBuffer3=\"Hello, world`\"\n"
      "msgImage3=a.png|m.png|1|10|-20|5|FF|0|0|FFFFFF|64|64|64|64|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0,\n";
  // The two screen-position arrays hold signed decimals and the other six hold hexadecimal values;
  // one value too few gives "a short backlog array".
  for (const char* key : {"msgScreenX", "msgScreenY"}) s += std::string(key) + "=" + repeated("-3", 200) + "\n";
  for (const char* key : {"msgScreenW", "msgScreenH", "msgCounts", "msgLine", "msgSave", "saveFlags"})
    s += std::string(key) + "=" + repeated("FFFFFFFF", 200) + "\n";
  // msgHash is in base 32, whose digits run 0 to 9 and then A to V, so "1W2K" is refused as a
  // backlog array value.
  s += "msgHash=" + repeated("1V2K", 200) + "\n";
  // Each variable line ends in a comma after its last pair, and only "g_" names pass: "score=7" is
  // refused.
  s += "Massage=65536,65536,0,0,0,0,4,4,0\n"
       "Font=,1000000,1000000,1000000,1000000,,1E,FFFFFF,FFFFFF,0,26\n"
       "Window=8,16,0,26,26,0,2,23,16,26,26,0,2,23,16\n"
       "Integer=g_score=7,g_neg=-2,\n"
       "String=g_name='a, `b',g_q=\"it's\",\n"
       "File=3K,41\n";
  return s;
}

// A line holding only a grave accent is cut out, and the line feed before it stays with the piece
// before. A separator at either end leaves an empty piece there, and empty text gives one empty
// piece.
TEST(SaveContainer, IsCutOnlyAtSeparatorLines) {
  struct Case {
    std::string text;
    std::vector<std::string> pieces;
  };
  const Case cases[] = {
      {"A=1\nComment=x\n", {"A=1\nComment=x\n"}},
      {"A=1\n`\nB=2\n", {"A=1\n", "B=2\n"}},
      {"A=1\n\n`\nB=2\n\n`\nC=3\n", {"A=1\n\n", "B=2\n\n", "C=3\n"}},
      // A grave accent inside a value, or a line that is more than the accent, cuts nothing.
      {"S=g_a='x`y',\n`x\nT=`\n", {"S=g_a='x`y',\n`x\nT=`\n"}},
      {"A=1\n`\n", {"A=1\n", ""}},
      {"`\nA=1\n", {"", "A=1\n"}},
      {"", {""}},
  };
  for (const Case& c : cases) {
    const std::vector<std::string_view> pieces = splitSaveContainer(c.text);
    // The sizes are asserted first, so the loop below never indexes past either vector.
    ASSERT_EQ(pieces.size(), c.pieces.size()) << c.text;
    for (size_t i = 0; i < pieces.size(); ++i) EXPECT_EQ(pieces[i], c.pieces[i]) << c.text;
  }
}

TEST(SaveContainer, StackJoinsPiecesThatSplitAgain) {
  const std::string text = "A=1\nComment=a\n`\nB=2\nComment=b\n`\nC=3\nComment=c\n";
  const std::vector<std::string_view> pieces = splitSaveContainer(text);
  // Joins the first two pieces with a separator line and ends each with one extra line feed. The
  // third piece is dropped, and splitting the stack again gives exactly two pieces, each ending in
  // a blank line.
  const std::string stack = joinSaveStack(pieces, 2);
  EXPECT_EQ(stack, "A=1\nComment=a\n\n`\nB=2\nComment=b\n\n");
  const std::vector<std::string_view> again = splitSaveContainer(stack);
  ASSERT_EQ(again.size(), 2u);
  EXPECT_EQ(again[1], "B=2\nComment=b\n\n");
}

// nullptr means the container is accepted; a stacked container with a "File2" line in its last
// state passes as well.
TEST(SaveCheck, AcceptsWhatTheWriterMakes) {
  const std::string state = validState();
  EXPECT_EQ(checkSaveContainer(state + "Comment=slot 1, chapter 2\n"), nullptr);
  EXPECT_EQ(checkSaveContainer(state + "Comment=a\n`\n" + state + "File2=3K,10\nComment=b\n"), nullptr);
  // saveSave without makeSave: a comment and nothing else.
  EXPECT_EQ(checkSaveContainer("Comment=\n"), nullptr);
  // Unknown keys are left to the reader, which ignores them.
  EXPECT_EQ(checkSaveContainer(state + "Future=1,2\nComment=x\n"), nullptr);
  // A record's fields past the 31st are not looked at.
  std::string longer = state;
  // Replaces the closing "|0|0,\n" (six bytes) with the same two fields plus seven more, among
  // them negatives, a letter and a non-ASCII byte, all past the record's 31st field.
  longer.replace(longer.find("|0|0,\n"), 6, "|0|0|-5|0|-1|2|x|\x95|,\n");
  EXPECT_EQ(checkSaveContainer(longer + "Comment=x\n"), nullptr);
  // The widest values each form is written with, and leading zeros before them.
  std::string widest = state;
  // Each replacement length matches its search text. The values are 2^32 - 1, -2^31, the all-ones
  // 64-bit base-32 number and the all-ones 32-bit hex number behind two zeros, so the value sets
  // the limit, not the digit count.
  widest.replace(widest.find("Window=8,16,0,26"), 16, "Window=4294967295,-2147483648,0,0026");
  widest.replace(widest.find("File=3K,41"), 10, "File=FVVVVVVVVVVVV,41");
  widest.replace(widest.find("0,255,1,0,FFFFFF"), 16, "0,255,1,0,00FFFFFFFF");
  EXPECT_EQ(checkSaveContainer(widest + "Comment=x\n"), nullptr);
}

TEST(SaveCheck, RefusesDamage) {
  const std::string state = validState();
  // Substitutes the first occurrence of from and appends a comment, so only the substitution is
  // wrong. The from text must occur in the state, since std::string::replace throws
  // std::out_of_range at npos.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string s = state;
    s.replace(s.find(from), from.size(), to);
    return s + "Comment=x\n";
  };
  struct Case {
    std::string text;
    const char* what;
  };
  // Each case expects the exact message the check returns. "-20" passes but "-5" in the next field
  // does not, so only some record fields take a sign. For the width cases, 4294967296 is 2^32,
  // -2147483649 is one below -2^31, and "1FFFFFFFF" needs 33 bits. "G000000000000" is thirteen
  // base-32 digits led by G, worth 2^64, and "3K0000000000000" has fifteen digits.
  const Case cases[] = {
      {state + "Comment=x", "no final line feed"},
      {state.substr(0, state.find("File=")) + "Comment=x\n", "no script position"},
      {state, "no comment line"},
      {replaced("ScQ=0, 0,0,", "ScQ=0, 0,"), "a line without its values"},
      {replaced("ScXYWH=0,0", "ScXYWH=x,0"), "a line without its values"},
      {replaced(", 0,0,0\n", "\n"), "a line without its values"},  // Image: 53 values at least
      {replaced("0,255,1,0,FFFFFF", "0,255,1,0,FFGFFF"), "a line without its values"},
      {replaced("320,180,1,1", "320,1#0,1,1"), "a line without its values"},
      {replaced("ImageA5_0=120,0,0,0, 0,255,500", "ImageA5_0=120,0,0,0, 0,255"), "a line without its values"},
      {replaced("ImageF5=0,4,120,33,0,30", "ImageF5=0,4,120,33"), "a line without its values"},
      {replaced("Sound1=bgm.ogg,0,100,0,0,0", "Sound1=bgm.ogg,0,1-0,0,0,0"), "a line without its values"},
      {replaced("Massage=65536,65536,0,0,0,0,4,4,0", "Massage=65536"), "a line without its values"},
      {replaced("Font=,1000000,1000000,1000000,1000000,", "Font=,1000000,"), "a line without its values"},
      {replaced("Window=8,16,0,26", "Window=8,16,0,2Z"), "a line without its values"},
      {replaced("File=3K,41", "File=3K"), "a line without its values"},
      {replaced("File=3K,41", "File=3K!,41"), "a line without its values"},
      {replaced("msgScreenX=-3,-3,-3,", "msgScreenX=-3,"), "a short backlog array"},
      {replaced("msgHash=1V2K,", "msgHash=1W2K,"), "a backlog array value"},
      {replaced("g_score=7", "g_score=7x"), "an integer variable"},
      {replaced("g_score=7", "score=7"), "an integer variable"},
      {replaced("g_name='a, `b'", "g_name='a"), "a string variable"},
      {replaced("|FF|0|0|FFFFFF|64|64|64|64|", "|"), "a backlog image record"},
      {replaced("|-20|5|", "|-20|-5|"), "a backlog image record"},
      {replaced("|10|-20|", "|10|-|"), "a backlog image record"},
      {replaced("|FF|0|0|", "|FF||0|"), "a backlog image record"},
      {replaced("|FF|0|0|", "|FF|0|inf|"), "a backlog image record"},
      {replaced("|0|0,\n", "|0|0x,\n"), "a backlog image record"},
      // Numbers wider than the writer writes them: 32 bits, 64 for base 32.
      {replaced("Window=8,16,0,26", "Window=8,16,0,4294967296"), "a line without its values"},
      {replaced("Window=8,16,0,26", "Window=8,16,0,-2147483649"), "a line without its values"},
      {replaced("0,255,1,0,FFFFFF", "0,255,1,0,1FFFFFFFF"), "a line without its values"},
      {replaced("File=3K,41", "File=G000000000000,41"), "a line without its values"},
      {replaced("File=3K,41", "File=3K0000000000000,41"), "a line without its values"},
      {replaced("msgScreenX=-3,", "msgScreenX=99999999999,"), "a backlog array value"},
      {replaced("g_score=7", "g_score=12345678901"), "an integer variable"},
      {replaced("|10|-20|", "|10|-99999999999|"), "a backlog image record"},
      {replaced("|FF|0|0|", "|100000000|0|0|"), "a backlog image record"},
      // A stacked state is checked as well.
      {replaced("ScQ=0, 0,0,", "ScQ=0,") + "`\n" + state + "Comment=y\n", "a line without its values"},
  };
  // The ASSERT stops the test at the first damaged case that is accepted, and names that case.
  for (const Case& c : cases) {
    const char* problem = checkSaveContainer(c.text);
    ASSERT_NE(problem, nullptr) << c.what;
    EXPECT_STREQ(problem, c.what);
  }
}

// appendHex writes capitals with no leading zeros. appendFloat gives six significant digits, so
// 123456.7f rounds to 123457 and 1234567.0f takes exponent form. appendB32 writes 32 as "10".
TEST(SaveForms, NumbersAreWrittenInTheirForms) {
  std::string out;
  appendDec(out, -5), out += ' ', appendUdec(out, 0xFFFFFFFFu), out += ' ', appendHex(out, 0xFFFFFFFEu), out += ' ';
  appendHex(out, 255), out += ' ', appendFloat(out, 0.5f), out += ' ', appendFloat(out, 123456.7f), out += ' ';
  appendFloat(out, 1234567.0f), out += ' ', appendFloat(out, -0.25f), out += ' ', appendB32(out, 32), out += ' ';
  appendB32(out, 0xFFFFFFFFFFFFFFFFull);
  EXPECT_EQ(out, "-5 4294967295 FFFFFFFE FF 0.5 123457 1.23457e+06 -0.25 10 FVVVVVVVVVVVV");
  out.clear();
  // Zero is "0" in every form, never empty, and INT32_MIN comes out whole with its sign.
  appendDec(out, INT32_MIN), out += ' ', appendDec(out, 0), out += ' ', appendUdec(out, 0), out += ' ';
  appendHex(out, 0), out += ' ', appendB32(out, 0), out += ' ', appendDec(out, 1000000000);
  EXPECT_EQ(out, "-2147483648 0 0 0 0 1000000000");
}

}  // namespace
