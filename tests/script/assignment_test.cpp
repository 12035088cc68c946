// cal in-process: the operator tables on integers, strings and buffer elements, and the
// statements that must assign nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "runtime/paths.h"
#include "script/core/assignment.h"
#include "script/core/variables.h"

namespace {

// Each test starts with %a declared and $b = "abcd". a_ and b_ point at their storage, so results
// are read without going through the script.
class Assignment : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = testing::TempDir() + "assignment_reports/";
    ASSERT_EQ(system(("mkdir -p '" + folder_ + "'").c_str()), 0);
    snprintf(g_dataFolder, sizeof g_dataFolder, "%s", folder_.c_str());
    std::remove((folder_ + "Information.txt").c_str());
    a_ = declareIntVariable("a");
    b_ = declareStringVariable("b");
    *b_ = "abcd";
  }
  void TearDown() override {
    clearScriptVariables();
    std::remove((folder_ + "Information.txt").c_str());
    g_dataFolder[0] = 0;
  }
  // The file is deleted after it is read, so each call tells only whether anything was reported
  // since the previous call.
  bool reported() {
    std::ifstream in(folder_ + "Information.txt", std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    std::remove((folder_ + "Information.txt").c_str());
    return !all.str().empty();
  }
  // handleCal runs a comma-separated list of statements, as the cal command does.
  static void cal(const std::string& text) { handleCal(text.data(), static_cast<int>(text.size())); }
  std::string folder_;
  int32_t* a_ = nullptr;
  std::string* b_ = nullptr;
};

// \= and /= truncate toward zero (7 \= 2 gives 3, 7 /= -2 gives -3), and %= keeps the sign of the
// dividend. A shift count of 33 acts as 1. Overflow wraps: 65536 * 65537 leaves 65536. 12 & 10 =
// 8, then | 1 = 9, then ^ 3 = 10. A value outside int32, such as 4294967295, stores INT32_MIN.
// Zero divisors and malformed statements report and leave %a at 5.
TEST_F(Assignment, IntegerOperators) {
  const struct {
    const char* statements;
    int32_t a;
    bool report;
  } cases[] = {
      {"%a = 7, %a \\= 2", 3, false},
      {"%a = 7, %a /= -2", -3, false},
      {"%a = -7, %a %= 2", -1, false},
      {"%a = 1, %a <<= 33", 2, false},
      {"%a = -16, %a >>= 2", -4, false},
      {"%a = 2147483647, %a += 1", INT32_MIN, false},
      {"%a = 65536, %a *= 65537", 65536, false},
      {"%a = 12, %a &= 10, %a |= 1, %a ^= 3", 10, false},
      {"%a = 1.9", 1, false},
      {"%a = -1.9", -1, false},
      {"%a = 65536 * 65536 - 1", INT32_MIN, false},
      {"%a =+ 1", 1, false},
      {"%a = 5, %a == 1", 5, false},       // the value is the string "="
      {"%a = 5, %a = 'x'", 5, false},      // strings are ignored
      {"%a = 5, %a =", 5, true},           // empty expression
      {"%a = 5, %a /= 0", 5, true},
      {"%a = 5, %a %= 0", 5, true},
      {"%a = 5, %a \\= 0", 5, true},
      {"%a = 5, %a := 1", 5, true},        // bad operator
      {"%a = 5, %a + 1", 5, true},         // compound operator without "="
      {"%a = 5, a = 1", 5, true},          // not a variable
      {"%a = 5, %zz = 1", 5, true},        // undeclared
  };
  for (const auto& c : cases) {
    cal(c.statements);
    EXPECT_EQ(*a_, c.a) << c.statements;
    EXPECT_EQ(reported(), c.report) << c.statements;
  }
  // The most negative number divided by -1 wraps instead of trapping.
  cal("%a = 0 - 2147483647 - 1, %a /= -1");
  EXPECT_EQ(*a_, INT32_MIN);
  cal("%a = 0 - 2147483647 - 1, %a %= -1");
  EXPECT_EQ(*a_, 0);
  EXPECT_FALSE(reported());
}

// Integer statements with plain arithmetic on the right take a short way past the
// expression lexer; each must give what the same statement gives through the lexer,
// which a quoted target name forces. The last row holds texts the short way must leave
// to the lexer.
TEST_F(Assignment, DirectStatementsMatchTheGeneralForm) {
  *declareIntVariable("c.1") = 5;
  // Register 12 holds a known nonzero value, so "%12" and "% 12" test a real read.
  g_intRegisters[12] = -3;
  const char* const operators[] = {"=", "+=", "-=", "*=", "/=", "%=", "\\=", "&=", "|=", "^=", "<<=", ">>="};
  const char* const values[] = {
      "3", "0", "007", "4294967295", "99999999999", "2147483648", "%a", "%c.1", "% 12", "%a + 1", "%a - -2",
      "-%c.1 * 3", "+%a", "-%a", "- 0 + 0", "%a * 65536 * 65536", "2147483647 + 1", "%a - 2147483647 - 2",
      "%a / 0", "-1 / 0", "0 / 0", "%a / -0", "%a \\ 0", "7 \\ -2", "%a % 0", "-7 % 2", "%a % -3", "%a%%12",
      "1 + 2 * 3 - 4 / 8", "%12 * %12 - %a", "(%a + 1) * (2 - %c.1)", "((((((((1))))))))", "(((((((((1)))))))))",
      "%a + 1 2", "%a << 1", "%a == 1", "- -5", "-(1)", "1.5 * 2", "0x10", "2x", "%zz + 1", "%a +", "%(5)",
      "%%12", "'5'", "abc", "%a %c.1", "1e3", "(1", "%1000", "%a\r+ 1"};
  // INT32_MIN is among the start values so that negation, subtraction and division by -1 reach the
  // overflow cases.
  for (int32_t start : {-7, 100, INT32_MIN}) {
    for (const char* op : operators) {
      for (const char* value : values) {
        const std::string statement = std::string(" ") + op + " " + value;
        cal("%a = " + std::to_string(start));
        cal("%a" + statement);
        const int32_t direct = *a_;
        const bool directReported = reported();
        cal("%a = " + std::to_string(start));
        // Quoting the target name forces the lexer path. The value and the report flag must both
        // match the direct run of the same statement.
        cal("%'a'" + statement);
        EXPECT_EQ(direct, *a_) << start << " %a" << statement;
        EXPECT_EQ(directReported, reported()) << start << " %a" << statement;
      }
    }
  }
  // Tabs and a space after % are accepted: -3 + -3 gives -6, and 5 - 1 gives 4.
  cal("%12\t+=\t%12, % c.1 -= 1");
  EXPECT_EQ(g_intRegisters[12], -6);
  EXPECT_EQ(*declareIntVariable("c.1"), 4);
  cal("%a = 3, %12 = 0");
  // Leading whitespace and a trailing CR LF are ignored: c.1 is 4 by now, so 4 * (3 - 1) gives 8.
  cal(" \t%12 = %c.1 * (%a - 1)\r\n");
  EXPECT_EQ(g_intRegisters[12], 8);
  // The register is set back to 0 by hand so it does not carry a value into later statements.
  g_intRegisters[12] = 0;
  EXPECT_FALSE(reported());
}

// Strings accept only = and +=. Every other operator reports and leaves $b unchanged, while
// assigning a number is skipped without a report.
TEST_F(Assignment, StringOperators) {
  cal("$b = 'a', $b += 'b'");
  EXPECT_EQ(*b_, "ab");
  EXPECT_FALSE(reported());
  for (const char* op : {"-=", "*=", "/=", "%=", "\\=", "&=", "|=", "^=", "<<=", ">>="}) {
    cal(std::string("$b ") + op + " 'a'");
    EXPECT_EQ(*b_, "ab") << op;
    EXPECT_TRUE(reported()) << op;
  }
  cal("$b = 5");  // a number into a string is ignored silently
  EXPECT_EQ(*b_, "ab");
  EXPECT_FALSE(reported());
}

// *(expr)w addresses w bytes at a byte offset into the string (1 by default) and stores them
// little-endian, so 0x1234 becomes bytes 34 12. Arithmetic and shifts work at the element width:
// 'a' (0x61) minus 0x62 gives 0xFF, and "ab" read as 16 bits is 0x6261, which >>= 8 turns into
// 'b', 0. An element that would reach outside the string is reported.
TEST_F(Assignment, BufferElements) {
  const struct {
    const char* statement;
    std::string bytes;
    bool report;
  } cases[] = {
      {"*($b + 1)2 = 0x1234", std::string("a\x34\x12" "d"), false},
      {"*($b)1 -= 0x62", std::string("\xFF" "bcd"), false},
      {"*$b = 65", "Abcd", false},
      {"*($b + 0)4 = 4294967295", std::string(4, '\xFF'), false},
      {"*($b)4 = -1", std::string(4, '\xFF'), false},
      {"*($b + 3) += 1", "abce", false},
      {"*($b) <<= 8", std::string("\0bcd", 4), false},    // 8-bit element shifted out
      {"*($b)2 <<= 16", std::string("\0\0cd", 4), false},  // 16-bit element shifted out
      {"*($b)2 >>= 8", std::string("b\0cd", 4), false},    // logical shift
      {"*($b) = 'x'", "abcd", false},                     // strings are ignored
      {"*($b + 3)2 = 1", "abcd", true},                   // reaches past the end
      {"*($b - 1) = 1", "abcd", true},
      {"*($b) /= 0", "abcd", true},
      {"*($zz) = 1", "abcd", true},
  };
  for (const auto& c : cases) {
    *b_ = "abcd";
    cal(c.statement);
    EXPECT_EQ(*b_, c.bytes) << c.statement;
    EXPECT_EQ(reported(), c.report) << c.statement;
  }
}

TEST_F(Assignment, RegistersIndirectionAndLongStatements) {
  *declareStringVariable("name") = "a";
  // %$name takes the target name from $name, which holds "a", so the first statement assigns %a.
  // %7 is register 7.
  cal("%$name = 4, %7 = %a + 1");
  EXPECT_EQ(*a_, 4);
  EXPECT_EQ(g_intRegisters[7], 5);
  g_intRegisters[7] = 0;
  const std::string longText(1000, 'x');
  // A 1000-character literal checks that long strings are not cut short.
  cal("$b = '" + longText + "', $b += 'y'");
  EXPECT_EQ(*b_, longText + "y");
  cal("");
  EXPECT_FALSE(reported());
}

}  // namespace
