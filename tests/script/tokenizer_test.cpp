// Cutting script text into lines and lines into statements.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/crc.h"
#include "script/script_internals.h"

namespace {

ScriptLine tokenize(const std::string& line) {
  ScriptLine out;
  tokenizeScriptLine(out, line.data(), static_cast<int>(line.size()), 1);
  return out;
}

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  splitScriptLines(
      text.data(), static_cast<int>(text.size()),
      [](void* context, const char* line, int length, int) {
        static_cast<std::vector<std::string>*>(context)->emplace_back(line, length);
      },
      &lines);
  return lines;
}

struct TokenCase {
  const char* line;
  std::vector<std::string> strings;
};

TEST(Tokenizer, StatementLines) {
  const TokenCase cases[] = {
      {"print 1:print 2", {"print", " 1", "print", " 2"}},
      {"print 1::print 2", {"print", " 1", "print", " 2"}},
      {"print \"a:b\"", {"print", " \"a:b\""}},
      {"print 1 // c:d", {"print", " 1"}},
      {"print 1 ; print 2", {"print", " 1"}},
      {"print \"a;b\";c", {"print", " \"a;b\""}},
      {"end", {"end", ""}},
      {"x.y@z_1=2", {"x.y@z_1", "=2"}},
      {"print 1:*x", {"print", " 1", "*x", ""}},
      // if / elseif carry the command they guard in the same statement.
      {"if(a==1) print 1", {"if", "(a==1)", "print", " 1"}},
      {"if (a==1) print 1", {"if", " (a==1)", "print", " 1"}},
      {"if((a)==(b))  print 1", {"if", "((a)==(b))", "print", " 1"}},
      {"elseif(a) print 1", {"elseif", "(a)", "print", " 1"}},
      {"if(a)", {"if", "(a)"}},
      {"if(a) if(b) print 1", {"if", "(a)", "if", "(b)", "print", " 1"}},
      // The byte after the condition is skipped whatever it is.
      {"if(a==1)print 1", {"if", "(a==1)", "rint", " 1"}},
      // Unbalanced: empty condition, one byte skipped, the rest under an empty name.
      {"if (a==1 print 1", {"if", "", "", "(a==1 print 1"}},
      {"else print 1", {"else", "", "print", " 1"}},
      {"else", {"else", ""}},
      {"if(a) else print 2", {"if", "(a)", "else", "", "print", " 2"}},
  };
  for (const TokenCase& c : cases) EXPECT_EQ(tokenize(c.line), ScriptLine(c.strings)) << c.line;
}

TEST(Tokenizer, OtherLinesAreOneString) {
  const std::string lines[] = {" print 1", "\tprint 1", "1 print", "*label rest", "\x82\xa0print 1",
                               "\x81\x75message text\r", "", "\xe3\x80:x"};
  for (const std::string& line : lines) EXPECT_EQ(tokenize(line), ScriptLine{line}) << line;
}

TEST(Tokenizer, DeclarationsAreRegisteredWhenTokenized) {
  tokenize("defsub  myRoutine  ");
  EXPECT_TRUE(g_userFunctionNames.contains(crc32_hash("myRoutine")));
  const ScriptLine line = tokenize("funcLua luaFunction, 1");
  EXPECT_EQ(line, (ScriptLine{"funcLua", " luaFunction, 1"}));
  ScriptFunctionBinding* binding = findScriptFunction(crc32_hash("luaFunction"));
  ASSERT_NE(binding, nullptr);
  EXPECT_EQ(binding->invoke, nullptr);
}

TEST(Tokenizer, SplitLines) {
  const struct {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"a\nb\n", {"a", "b"}},
      {"a\r\nb\r\n", {"a\r", "b\r"}},
      {"\n\n", {"", ""}},
      {"a\nbc", {"a", "bc"}},
      {"a\nb", {"a"}},  // a single byte after the last line feed is dropped
      {"x", {}},
      {"\x82\n\nb\n", {"\x82\n", "b"}},  // a line feed as second byte does not end the line
      {"ab\x82", {"ab\x82"}},
  };
  for (const auto& c : cases) EXPECT_EQ(splitLines(c.text), c.lines) << c.text;
}

// A text past the line or piece bound adds nothing; one at the bounds is cut whole. Each
// line is one piece or more, each statement two (a name and what follows it).
TEST(Tokenizer, TextsPastTheBoundsAreRefusedWhole) {
  const struct {
    const char* what;
    std::string text;
    int result;
    size_t lines;  // lines added
  } cases[] = {
      {"lines at the bound", "\n\n\n\n", 1, 4},
      {"a trailing line past it", "\n\n\n\nxx", 0},
      {"pieces at the bound", "a:b:c:d:e:f\n", 1, 1},
      {"statements past it", "a:b:c:d:e:f:g\n", 0},
      {"a chain of conditions past it", "if(1) if(1) if(1) if(1) if(1) if(1) if(1)\n", 0},
      {"separators past it, even empty", "a" + std::string(12, ':') + "\n", 0},
      {"pieces over two lines", "a:b:c\nd:e:f:g\n", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<ScriptLine> lines = {{"kept"}};
    EXPECT_EQ(tokenizeScriptText(c.text.data(), static_cast<int>(c.text.size()), lines, 4, 12), c.result);
    EXPECT_EQ(lines.size(), 1 + c.lines);
    EXPECT_EQ(lines[0], ScriptLine{"kept"});
  }
}

}  // namespace
