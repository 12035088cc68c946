// Expression evaluation: precedence, value rules, operators, lexer corner cases and
// malformed or oversized input.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "runtime/paths.h"
#include "script/core/expression.h"
#include "script/core/script_cp932.h"
#include "script/core/variables.h"

namespace {

constexpr double kNaN = NAN;
constexpr double kInf = INFINITY;

struct ExprCase {
  const char* expr;
  int type;
  double number;
  const char* text;  // expected text (numbers: empty unless stated)
};

class ExpressionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    *declareIntVariable("a") = 1;
    *declareIntVariable("b") = 2;
    *declareIntVariable("n") = 7;
    *declareIntVariable("m") = -7;
    *declareIntVariable("i") = 5;
    *declareStringVariable("s") = "text";
    *declareStringVariable("buf") = std::string("\x01\x02\x03\x04\xFF\xFF\xFF\xFF", 8);
    g_intRegisters[5] = 55;
    g_stringRegisters[5] = "five";
    // Reports land in Information.txt of the storage folder.
    folder_ = testing::TempDir() + "expr_reports/";
    std::string mk = "mkdir -p '" + folder_ + "'";
    ASSERT_EQ(system(mk.c_str()), 0);
    snprintf(g_dataFolder, sizeof g_dataFolder, "%s", folder_.c_str());
    std::remove((folder_ + "Information.txt").c_str());
  }
  void TearDown() override {
    clearScriptVariables();
    g_intRegisters[5] = 0;
    g_stringRegisters[5].clear();
    std::remove((folder_ + "Information.txt").c_str());
    g_dataFolder[0] = 0;
  }
  std::string reports() {
    std::ifstream in(folder_ + "Information.txt", std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  std::string folder_;
};

ScriptArgCell eval(const std::string& text) { return evaluateExpression(text.data(), text.size()); }

void expectCell(const ExprCase& c, const ScriptArgCell& cell) {
  SCOPED_TRACE(c.expr);
  EXPECT_EQ(cell.type, c.type);
  if (std::isnan(c.number)) EXPECT_TRUE(std::isnan(cell.number)) << cell.number;
  else EXPECT_EQ(cell.number, c.number);
  EXPECT_EQ(cell.text, c.text);
}

const ExprCase kArithmetic[] = {
    {"1 + 2 * 3", 0, 7, ""},
    {"(1 + 2) * 3", 0, 9, ""},
    {"10 - 2 - 3", 0, 5, ""},
    {"7 / 2", 0, 3.5, ""},
    {"7 \\ 2", 0, 3, ""},
    {"-7 \\ 2", 0, -3, ""},
    {"7 % -2", 0, 1, ""},
    {"-7 % 2", 0, -1, ""},
    {"5.5 % 2", 0, 1.5, ""},
    {"1 / 0", 0, kInf, ""},
    {"0 / 0", 0, kNaN, ""},
    {"1 \\ 0", 0, INT_MIN, ""},
    {"5 % 0", 0, kNaN, ""},
    {"3000000 * 1000 \\ 1", 0, INT_MIN, ""},  // quotient outside 32 bits
    {"%a == 1 && %b == 2", 0, 1, ""},
    {"%a == 1 && %b == 3", 0, 0, ""},
    {"0 || %b", 0, 1, ""},
    {"0 / 0 && 1", 0, 1, ""},  // NaN counts as non-zero
    {"6 & 3", 0, 2, ""},
    {"6 | 3", 0, 7, ""},
    {"6 ^ 3", 0, 5, ""},
    {"5.9 & 7", 0, 5, ""},
    {"6 & 3 | 8", 0, 10, ""},  // one level, left to right
    {"'abc' | 1", 1, 1, "abc"},  // type and text of the left cell stay
    {"1 + 2 << 3", 0, 24, ""},
    {"1 << 33", 0, 2, ""},
    {"-8 >> 1", 0, -4, ""},
    {"1 < 2 < 3", 0, 1, ""},
    {"3 > 2 > 1", 0, 0, ""},
    {"2 <= 2", 0, 1, ""},
    {"2 >= 3", 0, 0, ""},
    {"2 != 3", 0, 1, ""},
    {"0 / 0 == 0 / 0", 0, 0, ""},
    {"0 / 0 != 0 / 0", 0, 1, ""},
    {"0 / 0 < 1", 0, 0, ""},
    {"2 =x 2", 0, 1, ""},  // "=" and any one token act as "=="
    {"'abc' - 1", 1, -1, "abc"},
};

const ExprCase kStrings[] = {
    {"'abc' + 'def'", 1, 0, "abcdef"},
    {"\"abc\" + abc", 1, 0, "abcabc"},
    {"'abcdef' + 2", 1, 0, "cdef"},
    {"2 + 'abcdef'", 1, 2, "cdef"},
    {"'abc' + 5", 1, 0, ""},
    {"5 + 'abc'", 1, 5, ""},
    {"'abc' + 3", 1, 0, ""},
    {"'abc' + -1", 1, 0, ""},
    {"'abc' == abc", 0, 1, ""},
    {"'10' < '9'", 0, 1, ""},
    {"'ab' < 'abc'", 0, 1, ""},
    {"'abc' == 'abc '", 0, 0, ""},
    {"'\x81\x40' > 'z'", 0, 1, ""},  // bytes compare unsigned
    {"10 < '9'", 0, 1, ""},           // right side a string: texts compare ("" < "9")
    {"'9' < 10", 0, 1, ""},           // right side a number: numbers compare (a string's is 0)
    {"$s + '!'", 1, 0, "text!"},
    {"$(%n)3", 1, 7, "007"},
    {"$(%m)", 1, -7, "-7"},
    {"$(12)1", 1, 12, "12"},
    {"$('x') + 1", 1, 0, ""},
    {"$(0 / 0)", 1, kNaN, "-2147483648"},
    {"%('0x1F')", 0, 31, ""},
    {"%('2.5')", 0, 2.5, ""},
    {"%('-3') + 1", 0, -2, ""},
    {"%(4)", 0, 4, ""},
};

const ExprCase kLexer[] = {
    {"0x10", 0, 16, ""},
    {"1x10", 0, 16, ""},
    {"5x1F", 0, 31, ""},
    {"0xFFFFFFFF", 0, 4294967295.0, ""},
    {"0x1fg", 0, 31, ""},  // the word g after the number is left over
    {"0x", 0, 0, ""},      // no digits at the end of the text
    {".5", 1, 0, ".5"},
    {"@name", 1, 0, "@name"},
    {"1e3", 0, 1, ""},
    {"12.5", 0, 12.5, ""},
    {"1 2", 0, 1, ""},
    {"''", 1, 0, ""},
    {"'it''s'", 1, 0, "it"},
    {"abc'd'e", 1, 0, "abc'd'e"},  // quotes are word bytes inside a word
    {"'unclosed", 1, 0, "unclosed"},
    {"\"open 'mixed", 1, 0, "open 'mixed"},
    {"  'pad'  ", 1, 0, "pad"},
    {"\x83\x5C + '\x83\x5C'", 1, 0, "\x83\x5C\x83\x5C"},  // second byte a backslash
    {"'\x83\x27x'", 1, 0, "\x83\x27x"},                     // second byte a quote
    {"\"\x83\x22\"", 1, 0, "\x83\x22"},
    {"a\x83$b", 1, 0, "a\x83$b"},  // second byte "$"
    {"*hello world", 1, 0, "*helloworld"},
    {"*'a b' c + 1", 1, 0, "*a bc+1"},
    {"2 * *x", 0, 0, ""},  // a label string's number is 0
};

const ExprCase kUnary[] = {
    {"-!0", 0, 1, ""},
    {"!-0", 0, 1, ""},
    {"- - 5", 0, 5, ""},
    {"- - - 5", 0, -5, ""},
    {"+-5", 0, -5, ""},
    {"-+-5", 0, 5, ""},
    {"!5", 0, 0, ""},
    {"!(0)", 0, 1, ""},
    {"!(2 - 2) + 1", 0, 2, ""},
    {"!!3", 0, 1, ""},
    {"-%a", 0, -1, ""},
    {"-(1+2)", 1, -0.0, "("},
    {"0-(1+2)", 0, -3, ""},
    {"-abc", 1, -0.0, "abc"},
    {"3 - -2", 0, 5, ""},
    {"(1 + 2", 0, 3, ""},  // the closing token is not matched
    {"(1 + 2] * 2", 0, 6, ""},
};

const ExprCase kReferences[] = {
    {"%a + %b", 0, 3, ""},
    {"%5", 0, 55, ""},
    {"%%i", 0, 55, ""},
    {"$5", 1, 0, "five"},
    {"$%i", 1, 0, "five"},
    {"%'a'", 0, 1, ""},
    {"*$buf", 0, 1, ""},
    {"*($buf)", 0, 1, ""},
    {"*($buf + 1)2", 0, 0x0302, ""},
    {"*($buf)4", 0, 0x04030201, ""},
    {"*($buf)3", 0, 0x030201, ""},
    {"*($buf + 4)2", 0, 65535, ""},
    {"*($buf + 4)4", 0, -1, ""},
    {"*($buf + 6)4", 0, 0, ""},  // past the end of the string
    {"*($buf + 8)", 0, 0, ""},   // empty string
    {"*($buf)9", 0, 0, ""},      // no such width
    {"*($buf)0", 0, 0, ""},
    {"*($buf + 1)2 + 1", 0, 0x0303, ""},
};

TEST_F(ExpressionTest, Arithmetic) {
  for (const ExprCase& c : kArithmetic) expectCell(c, eval(c.expr));
}
TEST_F(ExpressionTest, Strings) {
  for (const ExprCase& c : kStrings) expectCell(c, eval(c.expr));
}
TEST_F(ExpressionTest, Lexer) {
  for (const ExprCase& c : kLexer) expectCell(c, eval(c.expr));
}
TEST_F(ExpressionTest, Unary) {
  for (const ExprCase& c : kUnary) expectCell(c, eval(c.expr));
}
TEST_F(ExpressionTest, References) {
  for (const ExprCase& c : kReferences) expectCell(c, eval(c.expr));
  EXPECT_EQ(reports(), "");
}

TEST_F(ExpressionTest, EmptyTextIsInvalid) {
  for (const char* text : {"", "   ", "\t"}) {
    ScriptArgCell cell = eval(text);
    EXPECT_EQ(cell.type, -1) << '"' << text << '"';
    EXPECT_EQ(cell.number, 0);
    EXPECT_EQ(cell.text, "");
  }
}

// A missing variable is noted on the console (never a fatal report), once per statement.
TEST_F(ExpressionTest, MissingVariableReadsAsZeroAndIsNoted) {
  const ExprCase cases[] = {
      {"%nope + 1", 0, 1, ""},
      {"$nope + 'x'", 1, 0, "x"},
      {"%$s", 0, 0, ""},     // $s holds "text": no integer variable text
      {"%256", 0, 0, ""},    // registers are 0..255
      {"%%m", 0, 0, ""},     // register -7
      {"% + 1", 0, 0, ""},   // no reference after the sigil; the "+" goes with it
  };
  for (const ExprCase& c : cases) {
    std::remove((folder_ + "Information.txt").c_str());
    resetReferenceNotes();
    testing::internal::CaptureStdout();
    expectCell(c, eval(c.expr));
    eval(c.expr);  // the same statement: noted once
    const std::string noted = testing::internal::GetCapturedStdout();
    const size_t at = noted.find(c.expr);
    EXPECT_NE(at, std::string::npos) << c.expr << ": " << noted;
    EXPECT_EQ(noted.find(c.expr, at + 1), std::string::npos) << c.expr << ": " << noted;
    EXPECT_EQ(reports(), "") << c.expr;
  }
}

TEST_F(ExpressionTest, OversizedAndHostileInput) {
  // Texts of 256 bytes and more are evaluated whole.
  std::string longText = "'" + std::string(300, 'x') + "'";
  EXPECT_EQ(eval(longText).text, std::string(300, 'x'));
  std::string sum = "0";
  for (int k = 0; k < 200; ++k) sum += " + 1";
  EXPECT_EQ(eval(sum).number, 200);
  // Deep nesting and long reference chains stop without exhausting the stack.
  testing::internal::CaptureStdout();
  ScriptArgCell nested = eval(std::string(20000, '(') + "1");
  EXPECT_NE(nested.type, -1);
  // More than 100 levels are reported, not silently read as 0; 100 still evaluate.
  EXPECT_NE(testing::internal::GetCapturedStdout().find(kExpressionTooDeep), std::string::npos);
  testing::internal::CaptureStdout();
  EXPECT_EQ(eval(std::string(100, '(') + "7" + std::string(100, ')')).number, 7);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(eval(std::string(20000, '%') + "i").number, 0);
  EXPECT_EQ(eval("*(" + std::string(20000, '$')).number, 0);
  EXPECT_EQ(eval(std::string(20000, '-') + "5").number, 5);  // an even run cancels
  // Lone lead byte at the end of a word or a quoted text.
  EXPECT_EQ(eval("ab\x83").text, "ab\x83");
  EXPECT_EQ(eval("'ab\x83").text, "ab\x83");
  EXPECT_EQ(eval("0x\x83").number, 0);
}

TEST_F(ExpressionTest, TokensOfTheLexer) {
  const std::string text = "abc 'q q' 12.5 0x1F ( \x83\x5Cz";
  loadExpressionText(text.data(), text.size());
  struct Token {
    const char* text;
    int isNumber, isText;
    double number;
  } expected[] = {{"abc", 0, 1, 0},   {"q q", 0, 1, 0}, {"12.5", 1, 0, 12.5}, {"1F", 1, 0, 31},
                  {"(", 0, 0, 0},     {"\x83\x5Cz", 0, 1, 0}, {"", 0, 0, 0}};
  for (const Token& t : expected) {
    nextToken();
    EXPECT_EQ(g_exprLexer.token, t.text);
    EXPECT_EQ(!!g_exprLexer.tokenIsNumber, !!t.isNumber) << t.text;
    EXPECT_EQ(g_exprLexer.tokenIsText, t.isText) << t.text;
    if (t.isNumber) {
      EXPECT_EQ(g_exprLexer.tokenNumber, t.number);
    }
  }
  EXPECT_EQ(g_exprLexer.source, text);
}

// A nested evaluation inside a guard leaves the outer scan where it was, even when the
// outer text was never loaded.
TEST_F(ExpressionTest, GuardKeepsTheOuterScan) {
  { ExprLexerGuard fresh; }  // no text loaded yet
  const std::string statement = "abc + def";
  loadExpressionText(statement.data(), statement.size());
  EXPECT_STREQ(nextToken(), "abc");
  {
    ExprLexerGuard outer;
    ScriptArgCell inner;
    evaluateExpressionInto(inner, "7 * 6", 5);
    EXPECT_EQ(inner.number, 42);
    EXPECT_EQ(g_exprLexer.source, "7 * 6");
  }
  EXPECT_EQ(g_exprLexer.source, statement);
  EXPECT_EQ(g_exprLexer.token, "abc");
  EXPECT_STREQ(nextToken(), "+");
  EXPECT_STREQ(nextToken(), "def");
}

TEST_F(ExpressionTest, RestOfTheLoadedText) {
  const std::string statement = "%a += 1 + 2";
  loadExpressionText(statement.data(), statement.size());
  for (const char* token : {"%", "a", "+", "="}) EXPECT_STREQ(nextToken(), token);
  ScriptArgCell cell;
  evaluateRestOfText(cell);
  EXPECT_EQ(cell.number, 3);
  EXPECT_EQ(g_exprLexer.source, statement);
  loadExpressionText(statement.data(), statement.size());
  for (int k = 0; k < 7; ++k) nextToken();
  evaluateRestOfText(cell);
  EXPECT_EQ(cell.type, -1);
}

}  // namespace
